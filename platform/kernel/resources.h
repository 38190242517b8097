// Module resources: the compiled .res that add_device_resources links into a device module
// (exported as CeModuleResources / CeModuleResourcesSize), parsed into a table of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace ce {

class Module;

// A resource type or name as a .res stores it: an ordinal or a string.
struct ResourceId {
    bool isString = false;
    uint16_t ordinal = 0;
    std::u16string text;

    static ResourceId Ordinal(uint16_t value) { return {false, value, {}}; }
    static ResourceId String(std::u16string value) { return {true, 0, std::move(value)}; }
    // MAKEINTRESOURCE(n), "#n" (decimal) or a string, as the API takes them; false for null.
    static bool FromApi(const char16_t* value, ResourceId* out);
    // Ordinals by value, strings without regard to case (the compiler upper-cases them).
    bool Matches(const ResourceId& other) const;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint32_t dataVersion = 0;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    uint32_t version = 0;
    uint32_t characteristics = 0;
    const uint8_t* data = nullptr;  // inside the blob that was parsed
    uint32_t size = 0;
};

// A string block (RT_STRING): sixteen strings, each a length and its UTF-16 units. Finds the
// string at `index` (0..15) inside data[0..size); false when the block ends before it.
bool FindStringInBlock(const uint8_t* data, size_t size, unsigned index, const char16_t** text,
                       uint16_t* length);

class ResourceTable {
public:
    // Parses a whole .res. On a fault the table stays empty and `error` says what and where.
    bool Parse(const uint8_t* blob, size_t size, std::string* error);

    // The entry of that type and name; of several languages the neutral one, else the first.
    // Returns its index, or -1 with ERROR_RESOURCE_TYPE_NOT_FOUND / _NAME_NOT_FOUND in `error`.
    int Find(const ResourceId& type, const ResourceId& name, uint32_t* error) const;
    const ResourceEntry& At(size_t index) const { return entries_[index]; }
    size_t Count() const { return entries_.size(); }

private:
    std::vector<ResourceEntry> entries_;
};

// Reads a module's resources on first use and keeps them with the module; also hands out
// the HRSRC of each entry (one stable handle per entry, as the device gives one address).
class ModuleResources {
public:
    // Null when the module carries no resources or they were refused as malformed.
    const ResourceTable* Table(const Module& module);
    uint32_t HandleOf(const Module& module, size_t index, uint32_t ownerProcess);
    // LoadIcon's icon of the group at `index` in `size` while it lives (0 when none was loaded
    // or it was destroyed); otherwise `load` makes it, and it is kept for the next call.
    uint32_t SharedIcon(size_t index, int size, const std::function<uint32_t()>& load);

private:
    std::once_flag parsed_;
    bool valid_ = false;
    ResourceTable table_;
    std::mutex mutex_;
    std::vector<uint32_t> handles_;  // per entry, 0 until first asked for
    std::mutex iconsMutex_;  // held while an icon loads, so two threads get one icon
    std::map<std::pair<size_t, int>, uint32_t> icons_;
};

// What an HRSRC names: an entry of a module, by the module's handle, so a handle that
// outlives its module is refused instead of reaching freed memory.
class ResourceHandle : public KernelObject {
public:
    ResourceHandle(uint32_t module, size_t index) : module(module), index(index) {}
    const char* Kind() const override { return "resource"; }
    const uint32_t module;
    const size_t index;
};

// The bytes of a module's resource for platform code (bitmaps, menus, dialogs): looks the
// module up by its HMODULE value (0 for the calling process's program). Null with a device
// error code when there is no such resource.
struct ResourceBytes {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
ResourceBytes FindModuleResource(uint32_t module, const char16_t* name, const char16_t* type,
                                 uint32_t* error);
// The resource of the module (0: the calling process's program) whose bytes begin at `data`,
// as LockResource gave them; null when no resource of it starts there.
ResourceBytes ModuleResourceAt(uint32_t module, const void* data);

}  // namespace ce
