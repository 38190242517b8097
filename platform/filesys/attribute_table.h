// The attributes the object store keeps for its files and folders (hidden, system, read-only,
// ROM), by folded device path, in an SQLite file beside the store. Every change is committed
// before the call returns; reads come from a copy kept in memory. Not thread-safe on its own:
// the object store guards it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ce {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AttributeTable {
public:
    // Opens or creates the file; throws StoreError when it is not an attribute table of this
    // device (another format, a newer version, a damaged file), leaving the file as it was.
    explicit AttributeTable(const std::filesystem::path& file);
    ~AttributeTable();
    AttributeTable(const AttributeTable&) = delete;
    AttributeTable& operator=(const AttributeTable&) = delete;

    // 0 for a path without stored attributes.
    uint32_t Get(std::u16string_view key) const;
    // Stores the attributes (0 forgets the path); false when the change could not be committed.
    bool Set(std::u16string_view key, uint32_t attributes);
    // Forgets the path and everything beneath it.
    bool RemoveTree(std::u16string_view key);
    // Moves the attributes of a path and everything beneath it to a new path.
    bool MoveTree(std::u16string_view from, std::u16string_view to);

private:
    bool Apply(const std::map<std::u16string, uint32_t>& writes);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::u16string, uint32_t, std::less<>> cache_;
};

}  // namespace ce
