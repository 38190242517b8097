// The registry and the object store of a device folder, from a test or the runner: the running
// device's own, or — before it boots — opened from the folder itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ce {
class Hive;
class ObjectStore;
}  // namespace ce

namespace ce::probe {

struct RegistryValue {
    uint32_t type = 0;  // REG_SZ, REG_DWORD, ...
    std::vector<uint8_t> data;
};

class Storage {
public:
    // The folder's hive and store, opened for as long as this lives (the device must not run).
    static std::unique_ptr<Storage> OpenFolder(const std::filesystem::path& folder);
    // The booted device's own.
    static std::unique_ptr<Storage> OfDevice();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Registry keys are full paths with their root ("HKLM\Software\..."); an empty value name
    // is the key's default value.
    // "" when the .reg text was applied, else its error ("file.reg:12: ...").
    std::string ImportReg(std::string_view text, std::string_view sourceName);
    bool SetValue(std::u16string_view key, std::u16string_view name, uint32_t type,
                  std::span<const uint8_t> data);  // creates the key when missing
    bool DeleteValue(std::u16string_view key, std::u16string_view name);
    bool DeleteKey(std::u16string_view key);  // with its subtree
    std::optional<RegistryValue> Value(std::u16string_view key, std::u16string_view name);

    bool PutFile(std::u16string_view devicePath, std::string_view bytes);
    bool Exists(std::u16string_view devicePath);
    bool Remove(std::u16string_view devicePath);  // a file, or a folder with everything in it
    std::optional<std::string> ReadFile(std::u16string_view devicePath);

private:
    Storage(Hive& hive, ObjectStore& store);
    Storage(std::unique_ptr<Hive> hive, std::unique_ptr<ObjectStore> store);

    std::unique_ptr<Hive> ownHive_;
    std::unique_ptr<ObjectStore> ownStore_;
    Hive& hive_;
    ObjectStore& store_;
};

// Imports .reg text into the hive of a device folder that is not running, touching nothing
// else of it: "" or the error.
std::string ImportRegIntoFolder(const std::filesystem::path& folder, std::string_view text,
                                std::string_view sourceName);
// Whether the device would import this .reg text: "" or its error, checked on a scratch hive.
std::string CheckRegText(std::string_view text, std::string_view sourceName);
// HKLM, HKEY_LOCAL_MACHINE, HKCU ... in any case.
bool IsRegistryRoot(std::u16string_view name);

}  // namespace ce::probe
