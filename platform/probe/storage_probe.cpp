/*
 * Gives one interface to a registry hive and an object store, whether they belong to the running
 * device or were opened from a folder. Storage works through two references; the owning pointers
 * are filled only for a folder and stay null for the device. Results of a .reg import are turned
 * into a string that is empty on success. The free functions at the end need no Storage and work
 * on a hive of their own or on a root name.
 */
#include "platform/probe/storage_probe.h"

#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"

namespace ce::probe {

// Borrows both objects, so this Storage must not be used after the device that owns them is gone.
Storage::Storage(Hive& hive, ObjectStore& store) : hive_(hive), store_(store) {}

// Members are initialised in the order the class declares them, so the owning pointers must stay
// declared before the references; otherwise the references would be bound through pointers not yet
// set.
Storage::Storage(std::unique_ptr<Hive> hive, std::unique_ptr<ObjectStore> store)
    : ownHive_(std::move(hive)), ownStore_(std::move(store)), hive_(*ownHive_), store_(*ownStore_) {}

// Placed where Hive and ObjectStore are complete types, which the owning pointers need to delete
// them.
Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::OpenFolder(const std::filesystem::path& folder) {
    auto hive = std::make_unique<Hive>(folder / "registry.db");
    auto store = std::make_unique<ObjectStore>(folder);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<Storage>(new Storage(std::move(hive), std::move(store)));
}

std::unique_ptr<Storage> Storage::OfDevice() {
    Device& d = Device::Current();
    return std::unique_ptr<Storage>(new Storage(d.Registry(), d.Store()));
}

std::string Storage::ImportReg(std::string_view text, std::string_view sourceName) {
    auto result = ImportRegText(hive_, text, sourceName);
    return result ? "" : result.error;
}

bool Storage::SetValue(std::u16string_view key, std::u16string_view name, uint32_t type,
                       std::span<const uint8_t> data) {
    return hive_.SetValueAt(key, name, type, data);
}

bool Storage::DeleteValue(std::u16string_view key, std::u16string_view name) {
    return hive_.DeleteValueAt(key, name);
}

bool Storage::DeleteKey(std::u16string_view key) {
    return hive_.DeleteKeyAt(key);
}

std::optional<RegistryValue> Storage::Value(std::u16string_view key, std::u16string_view name) {
    auto v = hive_.GetValueAt(key, name);
    // A missing value gives nullopt, which keeps it apart from a value that exists with no data.
    if (!v) return std::nullopt;
    return RegistryValue{v->type, std::move(v->data)};
}

bool Storage::PutFile(std::u16string_view devicePath, std::string_view bytes) {
    return store_.PutFile(devicePath, bytes);
}

bool Storage::Exists(std::u16string_view devicePath) {
    return store_.Exists(devicePath);
}

bool Storage::Remove(std::u16string_view devicePath) {
    return store_.Remove(devicePath);
}

std::optional<std::string> Storage::ReadFile(std::u16string_view devicePath) {
    return store_.ReadAll(devicePath);
}

std::string ImportRegIntoFolder(const std::filesystem::path& folder, std::string_view text,
                                std::string_view sourceName) {
    // Only the hive is opened, not the object store, and it lives just until the function returns.
    Hive hive(folder / "registry.db");
    auto result = ImportRegText(hive, text, sourceName);
    return result ? "" : result.error;
}

std::string CheckRegText(std::string_view text, std::string_view sourceName) {
    // The empty path names no device folder, so entries imported before an error do not end up in
    // a device's registry.
    Hive scratch{std::filesystem::path()};
    auto result = ImportRegText(scratch, text, sourceName);
    return result ? "" : result.error;
}

bool IsRegistryRoot(std::u16string_view name) {
    return FindRegRootByName(name) != nullptr;
}

}  // namespace ce::probe
