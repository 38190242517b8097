/*
 * Keeps path attributes in an SQLite table mirrored by an in-memory map. Opening checks the file's
 * identity and version, creates the table when the id is still 0, and loads every row, after which
 * lookups no longer touch the database. Changes are gathered as a map from path to new value,
 * where 0 means delete, and go through Apply, which commits them in one transaction and only then
 * updates the map.
 */
#include "platform/filesys/attribute_table.h"

#include <vector>

#include "platform/registry/text_codec.h"

namespace ce {

namespace {

// Marks the file as an attribute table ("WPAT"). Keys are folded device paths, so changing
// the folding needs a new version.
constexpr int32_t kApplicationId = 0x57504154;
// Creation writes this number as a literal in its SQL (user_version), so both must change
// together.
constexpr int32_t kFormatVersion = 1;

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Gives -1 when the statement cannot be prepared or yields no row.
int32_t PragmaInt(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int(s.get(), 0);
}

// The backslash test keeps siblings apart: "\a\b" is beneath "\a", but "\ab" is not. The folder
// itself does not count, and `folder` must come without a trailing backslash.
bool IsBeneath(std::u16string_view key, std::u16string_view folder) {
    return key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 &&
           key[folder.size()] == u'\\';
}

}  // namespace

AttributeTable::AttributeTable(const std::filesystem::path& file) : file_(file) {
    auto fail = [&](const std::string& what) {
        // The message is built before the close because sqlite3_errmsg needs the connection.
        std::string message = "attribute table " + file_.string() + ": " + what;
        if (db_) message += std::string(": ") + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    };
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail("cannot open");
    sqlite3_busy_timeout(db_, 5000);
    // SQLite does not read the file's contents on opening, so this first query is what exposes a
    // file in another format.
    const int32_t appId = PragmaInt(db_, "PRAGMA application_id");
    if (appId < 0) fail("not a database");
    if (appId != 0 && appId != kApplicationId) fail("not an attribute table");
    const int32_t version = PragmaInt(db_, "PRAGMA user_version");
    if (version > kFormatVersion) fail("written by a newer version");
    if (appId == 0) {
        // The journal mode cannot change to WAL inside a transaction, so it comes before BEGIN.
        // The id is committed together with the table: an interrupted creation leaves it at 0 and
        // the next opening tries again.
        const char* create =
            "PRAGMA journal_mode=WAL;"
            "BEGIN;"
            "CREATE TABLE IF NOT EXISTS attributes(path TEXT PRIMARY KEY, attributes INTEGER NOT NULL) "
            "WITHOUT ROWID;"
            "PRAGMA application_id=1464877396;"
            "PRAGMA user_version=1;"
            "COMMIT;";
        static_assert(kApplicationId == 1464877396);
        if (sqlite3_exec(db_, create, nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot create");
    }
    // This setting belongs to the connection, not the file, so it is made on each opening. In WAL
    // mode, FULL syncs the log at every commit.
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    Statement all(db_, "SELECT path, attributes FROM attributes");
    if (!all) fail("cannot read");
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0));
        const int bytes = sqlite3_column_bytes(all.get(), 0);
        auto key = regtext::FromUtf8(std::string_view(text ? text : "", static_cast<size_t>(bytes)));
        if (!key) fail("a path is not UTF-8");
        cache_[*key] = static_cast<uint32_t>(sqlite3_column_int64(all.get(), 1));
    }
    // The loop also ends on an error; without this check a partly read table would pass as
    // complete.
    if (rc != SQLITE_DONE) fail("cannot read");
}

AttributeTable::~AttributeTable() {
    sqlite3_close(db_);
}

uint32_t AttributeTable::Get(std::u16string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? 0 : it->second;
}

bool AttributeTable::Set(std::u16string_view key, uint32_t attributes) {
    // Also skips the disk when 0 is set for a path that has no entry.
    if (Get(key) == attributes) return true;
    return Apply({{std::u16string(key), attributes}});
}

bool AttributeTable::RemoveTree(std::u16string_view key) {
    std::map<std::u16string, uint32_t> writes;
    // The whole map is walked because a tree is not contiguous in it: "\a.txt" sorts between "\a"
    // and "\a\b". Matches are collected first, since Apply erases from the map.
    for (const auto& [path, attributes] : cache_)
        if (path == key || IsBeneath(path, key)) writes[path] = 0;
    return writes.empty() || Apply(writes);
}

bool AttributeTable::MoveTree(std::u16string_view from, std::u16string_view to) {
    if (from == to) return true;
    std::map<std::u16string, uint32_t> writes;
    std::vector<std::pair<std::u16string, uint32_t>> moved;
    for (const auto& [path, attributes] : cache_) {
        if (path == from || IsBeneath(path, from)) {
            writes.emplace(path, 0);
            // Only the front of the path is replaced: moving "\a" to "\b" turns "\a\x" into "\b" +
            // "\x".
            moved.emplace_back(std::u16string(to) + path.substr(from.size()), attributes);
        } else if (path == to || IsBeneath(path, to)) {
            writes.emplace(path, 0);  // left behind by something removed outside the device
        }
    }
    // Laid over the deletions last, so a path that is both cleared and a target keeps its new
    // value, as when "\a" moves to "\a\a" and both have entries.
    for (auto& [path, attributes] : moved) writes[path] = attributes;
    return writes.empty() || Apply(writes);
}

bool AttributeTable::Apply(const std::map<std::u16string, uint32_t>& writes) {
    // Takes the write lock at once, so a busy database fails here before anything is changed.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    Statement put(db_, "INSERT OR REPLACE INTO attributes(path, attributes) VALUES(?1, ?2)");
    Statement drop(db_, "DELETE FROM attributes WHERE path = ?1");
    bool ok = put && drop;
    for (auto it = writes.begin(); ok && it != writes.end(); ++it) {
        const std::string path = regtext::ToUtf8(it->first);
        sqlite3_stmt* s = it->second ? put.get() : drop.get();
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(s);
        // SQLITE_TRANSIENT makes SQLite copy the text, as `path` lives for one iteration only.
        sqlite3_bind_text(s, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        if (it->second) sqlite3_bind_int64(s, 2, it->second);
        ok = sqlite3_step(s) == SQLITE_DONE;
    }
    if (!ok || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // Reached only after the commit, so a failed change leaves the map agreeing with the file.
    for (const auto& [path, attributes] : writes) {
        if (attributes)
            cache_[path] = attributes;
        else
            cache_.erase(path);
    }
    return true;
}

}  // namespace ce
