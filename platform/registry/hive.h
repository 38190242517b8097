// The device's registry hive: keys and values kept in one SQLite database, every change
// committed before the call that made it returns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ce {

// A hive file that cannot be opened, is not a hive, or fails on disk. The message names the file.
class HiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longest key or value name the device accepts, in characters.
inline constexpr size_t kMaxRegName = 255;

struct RegValue {
    std::u16string name;  // as first written; empty for the default value
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct RegKeyInfo {
    std::u16string keyClass;
    uint32_t subkeys = 0;
    uint32_t maxSubkeyName = 0;  // characters, terminator excluded
    uint32_t maxClass = 0;       // characters, terminator excluded
    uint32_t values = 0;
    uint32_t maxValueName = 0;  // characters, terminator excluded
    uint32_t maxValueData = 0;  // bytes
};

// A predefined root: its HKEY value, its key id in the hive and its names in paths.
struct RegRoot {
    uint32_t hkey;
    int64_t id;
    std::u16string_view name;       // HKEY_LOCAL_MACHINE
    std::u16string_view shortName;  // HKLM
};
std::span<const RegRoot> RegRoots();
const RegRoot* FindRegRoot(uint32_t hkey);
const RegRoot* FindRegRootByName(std::u16string_view name);  // either spelling, any case

// The hive's comparison form of a name: key and value names match case-insensitively, by the
// hive's own stored rule (HiveFoldV1), not the runtime's.
std::u16string FoldRegName(std::u16string_view name);

class Hive {
public:
    using KeyId = int64_t;

    // An empty path gives an in-memory hive that is gone when the object is. A missing file
    // is created; an unreadable or foreign one throws HiveError.
    explicit Hive(const std::filesystem::path& file);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // Key id of a predefined root HKEY value, 0 for any other value.
    static KeyId RootId(uint32_t hkey);

    // The operations below return a device error code: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
    // ERROR_KEY_DELETED (the key or the base key is gone), ERROR_INVALID_PARAMETER (a malformed
    // path or a name over kMaxRegName). A failing disk throws HiveError and changes nothing.
    // Paths are backslash-separated relative paths; one leading and one trailing backslash are
    // accepted, and an empty path names the base key itself.
    bool Exists(KeyId key);
    long Open(KeyId base, std::u16string_view path, KeyId* out);
    // Creates every missing key along the path; `created` tells whether the last one is new.
    long Create(KeyId base, std::u16string_view path, std::u16string_view keyClass, KeyId* out,
                bool* created);
    // Deletes the key with its whole subtree; roots cannot be deleted (ERROR_ACCESS_DENIED).
    long DeleteKey(KeyId base, std::u16string_view path);
    long QueryValue(KeyId key, std::u16string_view name, RegValue* out);
    // The same without a copy: `use(value, context)` sees the value under the hive's lock.
    long QueryValueWith(KeyId key, std::u16string_view name, void (*use)(const RegValue&, void*), void* context);
    long SetValue(KeyId key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data);
    long DeleteValue(KeyId key, std::u16string_view name);
    // Enumeration in creation order; ERROR_NO_MORE_ITEMS past the end.
    // The subkey's name and class go to `use(name, keyClass, context)` under the hive's lock,
    // without a copy; what `use` answers is the call's answer.
    long EnumKey(KeyId key, uint32_t index, long (*use)(std::u16string_view, std::u16string_view, void*),
                 void* context);
    long EnumValue(KeyId key, uint32_t index, RegValue* out);
    long QueryInfo(KeyId key, RegKeyInfo* out);

    // Whole lists in creation order (export and dump).
    std::vector<std::u16string> SubkeyNames(KeyId key);
    std::vector<RegValue> Values(KeyId key);

    // Runs `body` as one transaction: all its changes are committed together, or none of
    // them if it throws. Other threads wait meanwhile.
    void Atomically(const std::function<void()>& body);

    // Changes with every write (set or delete of a key or value, committed or rolled back):
    // what was read at one generation still holds while the generation is the same.
    uint64_t Generation();

    // Probe helpers for tests and the runner. Full paths start with a root name:
    // u"HKEY_LOCAL_MACHINE\\Software\\X" (HKLM, HKCU, HKCR and HKU are accepted too).
    std::optional<KeyId> OpenPath(std::u16string_view fullPath);
    std::optional<KeyId> CreatePath(std::u16string_view fullPath);
    bool SetValueAt(std::u16string_view fullPath, std::u16string_view name, uint32_t type,
                    std::span<const uint8_t> data);  // creates the key when missing
    bool SetStringAt(std::u16string_view fullPath, std::u16string_view name, std::u16string_view text);
    bool SetDwordAt(std::u16string_view fullPath, std::u16string_view name, uint32_t value);
    std::optional<RegValue> GetValueAt(std::u16string_view fullPath, std::u16string_view name);
    std::optional<std::u16string> GetStringAt(std::u16string_view fullPath, std::u16string_view name);
    std::optional<uint32_t> GetDwordAt(std::u16string_view fullPath, std::u16string_view name);
    bool DeleteKeyAt(std::u16string_view fullPath);
    bool DeleteValueAt(std::u16string_view fullPath, std::u16string_view name);
    // Readable listing of a subtree (the whole hive for an empty path), one line per key and value.
    std::string Dump(std::u16string_view fullPath = {});
    // SQLite's own verdict on the database file: "ok" when sound.
    std::string IntegrityCheck();

private:
    class WriteScope;

    void OpenDatabase();
    void CreateSchema();
    void Exec(const char* sql);
    sqlite3_stmt* Prepared(std::string_view sql);
    [[noreturn]] void Fail(const char* what);

    // Where the last enumeration stopped, so that walking a key by index costs one step each.
    struct EnumCursor {
        KeyId key = 0;
        uint32_t index = 0;
        int64_t rowId = 0;
        uint64_t generation = 0;
    };
    sqlite3_stmt* EnumStatement(EnumCursor& c, KeyId key, uint32_t index, const char* after, const char* at,
                                const char* offset);
    bool ExistsLocked(KeyId key);
    std::optional<KeyId> ChildLocked(KeyId parent, std::u16string_view name);
    long ResolveLocked(KeyId base, std::u16string_view path, KeyId* out);
    void DumpLocked(KeyId key, const std::u16string& path, std::string& out);

    std::filesystem::path file_;
    std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string_view, sqlite3_stmt*> statements_;  // keyed by literal SQL
    int transactionDepth_ = 0;

    EnumCursor keyCursor_;
    EnumCursor valueCursor_;
    std::atomic<uint64_t> generation_{1};  // bumped by every change (under the lock); read without it

    // Paths opened lately: programs open the same keys again and again (a walk over a key's
    // subkeys opens each), and while nothing was written the answer stands; otherwise a path
    // costs a statement per part.
    struct OpenedPath {
        KeyId base = 0;
        std::u16string folded;
        uint64_t generation = 0;
        long result = 0;
        KeyId key = 0;
    };
    std::array<OpenedPath, 32> opened_;
    size_t openedNext_ = 0;
    // Values read lately, kept the same way (small ones only).
    struct ReadValue {
        KeyId key = 0;
        std::u16string folded;
        uint64_t generation = 0;
        long result = 0;
        RegValue value;
    };
    std::array<ReadValue, 32> read_;
    size_t readNext_ = 0;
};

}  // namespace ce
