/*
 * Stores a registry tree in one SQLite database: a table of keys linked by parent id and a table
 * of values linked by key id. Paths are split into names, folded to one case and followed down
 * from a root or an open key. Statements are prepared once, kept by their SQL text and run through
 * Query, while WriteScope groups changes that must succeed together. A generation counter moves
 * with writes and so retires the remembered lookups, values and enumeration positions. Ordinary
 * outcomes come back as registry error codes; database failures are thrown as HiveError. Helpers
 * that hold mutex_ call methods that lock it again, so it has to be recursive.
 */
#include "platform/registry/hive.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <unordered_set>

#include "ce/registry.h"
#include "platform/registry/text_codec.h"

// Numbers and UTF-16 text are copied to and from the stored bytes with memcpy and no swapping. On
// a big-endian host the stored bytes 01 00 00 00 would read back as 0x01000000 instead of 1.
static_assert(std::endian::native == std::endian::little, "registry data is stored as the device writes it");

namespace ce {

namespace {

// Marks the database as a registry hive ("WPRG") and fixes its layout. The name folding below
// is part of the layout: lower-cased names are stored, so changing it needs a new version.
constexpr int32_t kApplicationId = 0x57505247;
constexpr int32_t kFormatVersion = 1;

// The second field is the row id in the keys table. CreateSchema inserts the roots under these ids
// with parent 0, and OpenDatabase insists on finding them again, so the numbers belong to the
// stored layout.
constexpr RegRoot kRoots[] = {
    {0x80000000u, 1, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {0x80000001u, 2, u"HKEY_CURRENT_USER", u"HKCU"},
    {0x80000002u, 3, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {0x80000003u, 4, u"HKEY_USERS", u"HKU"},
};
// DeleteKey takes ids up to this one for roots, and OpenDatabase expects exactly this many of
// them. The ids therefore have to run from 1 without a gap, and the literal range in the root
// check has to agree.
constexpr int64_t kLastRootId = 4;

// The hive's own case folding, format version 1. Folded names are stored in every hive file
// and looked up by equality, so this must never change: a different rule (even the runtime's
// towlower, which differs at U+0130, full-width Latin and accented Greek) would stop existing
// keys from being found. A new rule needs a new function and a new kFormatVersion.
char16_t HiveFoldV1(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // 0xD7 is the multiplication sign, which has no lower case; adding 32 would turn it into the
    // division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);  // Latin-1
    // This has to come before the next range: there 0x178 would count as an even upper-case letter
    // and fold to 0x179, which is an unrelated letter.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: upper and lower case alternate
        // The parity rule below doesn't fit these. The even ones, 0x130 and 0x138, would otherwise
        // become 0x131 and 0x139.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // In these two stretches the pairs start on an odd code: 0x139 folds to 0x13A, whereas
        // elsewhere in the block an even code starts the pair, as 0x100 does with 0x101.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool upper = oddUpper ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? static_cast<char16_t>(c + 1) : c;
    }
    // 0x3A2 is an unassigned gap in the capitals; the final sigma 0x3C2 sits opposite it and must
    // not gain a partner.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);  // Greek
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);                // Cyrillic
    // These capitals lie 80 below their small letters, not 32: 0x401 folds to 0x451, while 0x410
    // above folds to 0x430.
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);  // full-width Latin
    return c;
}

// Splits a relative key path into its names; the views point into `path`.
long SplitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
    parts.clear();
    // One backslash at either end is tolerated, so "\A\B\" gives A and B. An empty path or a lone
    // backslash gives no names and succeeds, which callers take to mean the base key itself.
    if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
    if (path.empty()) return ERROR_SUCCESS;
    size_t start = 0;
    while (true) {
        size_t end = path.find(u'\\', start);
        std::u16string_view part =
            path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
        // A doubled backslash, as in "A\\B", yields an empty name and is refused. The names found
        // before the bad one stay in `parts`, so the result must be checked before they are used.
        if (part.empty() || part.size() > kMaxRegName) return ERROR_INVALID_PARAMETER;
        parts.push_back(part);
        if (end == std::u16string_view::npos) return ERROR_SUCCESS;
        start = end + 1;
    }
}

// Splits "HKEY_LOCAL_MACHINE\\Rest" into its root and the rest.
const RegRoot* SplitRooted(std::u16string_view fullPath, std::u16string_view* rest) {
    // Without a backslash `slash` is npos, so substr takes the whole string as the root name and
    // the rest is empty. The rest is written even when the root is unknown and null is returned.
    size_t slash = fullPath.find(u'\\');
    const RegRoot* root = FindRegRootByName(fullPath.substr(0, slash));
    *rest = slash == std::u16string_view::npos ? std::u16string_view() : fullPath.substr(slash + 1);
    return root;
}

std::string DisplayName(const std::filesystem::path& file) {
    return file.empty() ? std::string("(in memory)") : file.string();
}

// The constructor turns on extended result codes, so the low byte is masked out to catch the
// variants of SQLITE_BUSY as well. The message is taken from the connection's latest error, so no
// other call on it may come between the failure and this one.
[[noreturn]] void ThrowSqlite(sqlite3* db, const std::filesystem::path& file, const char* what) {
    // Another device holds the file's lock for as long as it runs.
    if ((sqlite3_errcode(db) & 0xFF) == SQLITE_BUSY)
        throw HiveError("registry hive " + DisplayName(file) + ": is in use by another device");
    throw HiveError("registry hive " + DisplayName(file) + ": " + what + ": " + sqlite3_errmsg(db));
}

// One use of a cached statement: binds, steps, reads columns, and resets when it goes away.
class Query {
public:
    // The statement belongs to the hive's cache and is only borrowed, and the path is held by
    // reference. Since equal SQL text shares one statement, two live Query objects must not use
    // the same SQL: the second would rebind and reset the first.
    Query(sqlite3_stmt* stmt, const std::filesystem::path& file) : stmt_(stmt), file_(file) {}
    ~Query() {
        // The reset ends a SELECT that was left before its last row and makes the statement ready
        // for its next use. Clearing the bindings also drops the pointer BindBlob handed over
        // without a copy, which may dangle afterwards.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters are numbered from 1, while the column readers below count from 0.
    Query& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Query& Bind(int i, std::u16string_view text) {
        // SQLite reads a leading U+FEFF or U+FFFE of UTF-16 text as a byte-order mark and drops
        // it; a mark of our own in front fixes the order, so the text is stored as it is.
        std::u16string marked;
        marked.reserve(text.size() + 1);
        marked.push_back(u'\uFEFF');
        marked.append(text);
        // The size is in bytes: "ab" plus the mark is 3 units, so 6 bytes. SQLITE_TRANSIENT makes
        // SQLite copy the text before `marked` goes away. Empty text still passes the mark, so it
        // is stored as an empty string and not as NULL.
        Check(sqlite3_bind_text16(stmt_, i, marked.data(), static_cast<int>(marked.size() * 2),
                                  SQLITE_TRANSIENT));
        return *this;
    }
    Query& BindBlob(int i, std::span<const uint8_t> data) {
        // An empty span may have a null pointer, which SQLite would bind as NULL and the NOT NULL
        // data column would refuse. Any other address with length 0 gives an empty blob.
        static const uint8_t kEmpty = 0;
        const void* p = data.empty() ? &kEmpty : data.data();
        // SQLITE_STATIC means no copy is made, so the caller's bytes must stay in place until the
        // statement has run.
        Check(sqlite3_bind_blob(stmt_, i, p, static_cast<int>(data.size()), SQLITE_STATIC));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        ThrowSqlite(sqlite3_db_handle(stmt_), file_, "statement failed");
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
    std::u16string Text(int col) { return std::u16string(TextView(col)); }
    // Valid until the statement steps again or is reset.
    std::u16string_view TextView(int col) {
        // The text is fetched before its size because the fetch may convert the column, and the
        // byte count has to describe the converted form.
        auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, col));
        int bytes = sqlite3_column_bytes16(stmt_, col);
        return p ? std::u16string_view(p, static_cast<size_t>(bytes) / 2) : std::u16string_view();
    }
    std::vector<uint8_t> Blob(int col) {
        // SQLite returns a null pointer for a zero-length blob, so an empty value takes the null
        // branch and comes back as an empty vector.
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
        int bytes = sqlite3_column_bytes(stmt_, col);
        return p ? std::vector<uint8_t>(p, p + bytes) : std::vector<uint8_t>();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) ThrowSqlite(sqlite3_db_handle(stmt_), file_, "binding failed");
    }
    sqlite3_stmt* stmt_;
    const std::filesystem::path& file_;
};

// Writes one line for a value, such as `"Port" REG_DWORD 0x00000001` after the indent. The unnamed
// value shows as @, unknown types by number, and data whose length doesn't fit its type falls
// through to hex bytes, so malformed values remain visible.
void AppendRendering(const RegValue& v, std::string& out) {
    static const char* const kTypeNames[] = {"REG_NONE",   "REG_SZ",      "REG_EXPAND_SZ",
                                             "REG_BINARY", "REG_DWORD",   "REG_DWORD_BIG_ENDIAN",
                                             "REG_LINK",   "REG_MULTI_SZ"};
    out += "  ";
    out += v.name.empty() ? std::string("@") : "\"" + regtext::ToUtf8(v.name) + "\"";
    out += ' ';
    out += v.type < std::size(kTypeNames) ? std::string(kTypeNames[v.type])
                                          : "type(" + std::to_string(v.type) + ")";
    bool text = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && v.data.size() % 2 == 0;
    if (text) {
        std::u16string s(v.data.size() / 2, u'\0');
        std::memcpy(s.data(), v.data.data(), v.data.size());
        out += " \"" + regtext::ToUtf8(s) + "\"";
        // Text counts as plain only if its first zero is its last unit. "ab" with a terminator has
        // the zero at 2 and size 3, so 2 + 1 matches; "a", zero, "b", zero has it at 1 and size 4,
        // so it is marked as embedded.
        if (s.empty() || s.back() != u'\0')
            out += " (unterminated)";
        else if (s.find(u'\0') + 1 != s.size())
            out += " (embedded zero)";
        else
            out.erase(out.size() - 2, 1);  // the terminator is not shown
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%08x", d);
        out += buf;
    } else {
        out += " [";
        for (size_t i = 0; i < v.data.size(); ++i) {
            // Exactly enough for a space, two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", v.data[i]);
            out += buf;
        }
        out += "]";
    }
    out += '\n';
}

}  // namespace

std::span<const RegRoot> RegRoots() {
    return kRoots;
}

const RegRoot* FindRegRoot(uint32_t hkey) {
    for (const RegRoot& r : kRoots)
        if (r.hkey == hkey) return &r;
    return nullptr;
}

// Both sides are folded, so "hklm" and "HKey_Local_Machine" find the same root. Returns null for
// an unknown name.
const RegRoot* FindRegRootByName(std::u16string_view name) {
    std::u16string folded = FoldRegName(name);
    for (const RegRoot& r : kRoots)
        if (folded == FoldRegName(r.name) || folded == FoldRegName(r.shortName)) return &r;
    return nullptr;
}

namespace {
// Reuses the string's room: the lookup caches fold a name into the same slot again and again.
void AssignFolded(std::u16string& to, std::u16string_view name) {
    to.assign(name);
    for (char16_t& c : to) c = HiveFoldV1(c);
}
}  // namespace

std::u16string FoldRegName(std::u16string_view name) {
    std::u16string out;
    AssignFolded(out, name);
    return out;
}

// A write transaction that nests: only the outermost scope begins and commits. A scope left
// without Commit (an exception) rolls everything back.
class Hive::WriteScope {
public:
    // If BEGIN throws, the depth hasn't been raised yet, and the destructor of a half-built scope
    // doesn't run, so the count stays right. IMMEDIATE takes the write lock at once and not at the
    // first change.
    explicit WriteScope(Hive& hive) : hive_(hive) {
        if (hive_.transactionDepth_ == 0) hive_.Exec("BEGIN IMMEDIATE");
        ++hive_.transactionDepth_;
        ++hive_.generation_;
    }
    void Commit() {
        // The depth is lowered only after COMMIT has succeeded. If COMMIT throws, `committed_` is
        // still false and the destructor lowers the depth and rolls back.
        if (hive_.transactionDepth_ == 1) hive_.Exec("COMMIT");
        --hive_.transactionDepth_;
        committed_ = true;
    }
    ~WriteScope() {
        // Lookups made inside the scope were remembered under the generation set at its start.
        // Moving it again on the way out retires them, so a key id seen only in a rolled-back
        // transaction isn't served from a cache later.
        ++hive_.generation_;
        if (committed_) return;
        // Calls SQLite directly and ignores the result, because Exec can throw and this may run
        // while another exception is unwinding.
        if (--hive_.transactionDepth_ == 0) sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    Hive& hive_;
    bool committed_ = false;
};

Hive::Hive(const std::filesystem::path& file) : file_(file) {
    std::string name = file.empty() ? std::string(":memory:") : file.string();
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so use of db_ from
    // several threads depends on mutex_.
    int rc = sqlite3_open_v2(name.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a connection that holds the message and must be closed, so
        // the text is built before the close. With no connection at all, the text comes from the
        // code alone.
        std::string message = "registry hive " + DisplayName(file_) +
                              ": cannot open: " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw HiveError(message);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        OpenDatabase();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the clean-up is repeated here.
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Hive::~Hive() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void Hive::Fail(const char* what) {
    ThrowSqlite(db_, file_, what);
}

void Hive::Exec(const char* sql) {
    Query q(Prepared(sql), file_);
    while (q.Step()) {
    }
}

// The cache owns what is returned: callers reset it, usually through Query, and must not finalize
// it. Only a statement that was prepared successfully is entered.
sqlite3_stmt* Hive::Prepared(std::string_view sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        Fail("cannot prepare a statement");
    statements_.emplace(sql, stmt);
    return stmt;
}

// The order matters: take the locking mode, identify the file, and only then either create the
// tables or check the existing ones. Settings that alter the file wait until it has been accepted.
void Hive::OpenDatabase() {
    // Returns the first column of the first row as both number and text, or 0 and "" when there is
    // no row. It prepares and finalizes its own statement, as these checks run once per open. The
    // text is copied first because finalizing frees it.
    auto scalar = [this](const char* sql, const char* what) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(what);
        int rc = sqlite3_step(stmt);
        int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        std::string text = rc == SQLITE_ROW && sqlite3_column_text(stmt, 0)
                               ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                               : "";
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(what);
        return std::pair(v, text);
    };
    const char* notHive = "is not a registry hive";
    // The device is the hive's only user: holding the file's lock for the whole session
    // spares every statement its lock round trips, and keeps a second device off the file.
    if (!file_.empty()) scalar("PRAGMA locking_mode = EXCLUSIVE", "cannot lock the file");
    // Only takes effect on a new file: names are stored as the device's UTF-16 code units.
    scalar("PRAGMA encoding = 'UTF-16le'", notHive);
    int64_t appId = scalar("PRAGMA application_id", notHive).first;
    int64_t objects = scalar("SELECT count(*) FROM sqlite_schema", notHive).first;
    // Every commit reaches the disk before the call that made it returns. Only set once the
    // file is known to be a hive: a refused file is left exactly as it was.
    auto makeDurable = [&] {
        // An in-memory hive has no file to write through to, so neither setting is needed.
        if (file_.empty()) return;
        scalar("PRAGMA journal_mode = WAL", "cannot set the journal mode");
        scalar("PRAGMA synchronous = FULL", "cannot set the sync mode");
    };
    // A database of another program may also have application id 0. Requiring that it holds no
    // schema objects as well keeps the tables from being created inside it.
    if (appId == 0 && objects == 0) {
        makeDurable();
        CreateSchema();
        return;
    }
    if (appId != kApplicationId)
        throw HiveError("registry hive " + DisplayName(file_) + ": " + notHive +
                        " (it holds another database)");
    int64_t version = scalar("PRAGMA user_version", notHive).first;
    if (version != kFormatVersion)
        throw HiveError("registry hive " + DisplayName(file_) + ": has format version " +
                        std::to_string(version) + ", this device reads version " +
                        std::to_string(kFormatVersion));
    auto damaged = [&](const std::string& why) {
        return HiveError("registry hive " + DisplayName(file_) + ": is damaged: " + why);
    };
    // The full check: it also compares every index with its table, which lookups trust.
    std::string verdict = scalar("PRAGMA integrity_check", "is damaged").second;
    // A sound database gives the single row "ok". Otherwise the first row describes the first
    // problem found, and that one is reported.
    if (verdict != "ok") throw damaged(verdict);
    // The encoding asked for earlier has no effect on a file that already has content, so its real
    // encoding is read back here.
    if (scalar("PRAGMA encoding", notHive).second != "UTF-16le") throw damaged("its text is not UTF-16le");
    // Two counts are needed. Rows with parent 0 and ids 1, 2, 3 and 9 would total 4, but only 3 of
    // them are real roots; a fifth row with parent 0 would pass the second count but not the
    // first.
    int64_t roots = scalar("SELECT count(*) FROM keys WHERE parent = 0", "is damaged").first;
    int64_t realRoots = scalar("SELECT count(*) FROM keys WHERE parent = 0 AND id BETWEEN 1 AND 4", "is damaged").first;
    if (roots != kLastRootId || realRoots != kLastRootId) throw damaged("its root keys are missing");
    // Every key hangs below a root: a parent chain that loops or breaks off is damage.
    int64_t reachable = scalar(
        "WITH RECURSIVE tree(id) AS (SELECT id FROM keys WHERE parent = 0 UNION"
        " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) SELECT count(*) FROM tree",
        "is damaged").first;
    // UNION drops ids already found, so the walk ends even on a loop. If keys 10 and 11 name each
    // other as parent, neither is reached from a root and the difference is 2.
    int64_t keys = scalar("SELECT count(*) FROM keys", "is damaged").first;
    if (reachable != keys) throw damaged(std::to_string(keys - reachable) + " keys are cut off from the roots");
    // QueryValueWith checks that the key exists only when it finds no value, so a value left
    // without its key would be returned as if the key were there.
    int64_t strays = scalar("SELECT count(*) FROM vals WHERE key NOT IN (SELECT id FROM keys)", "is damaged").first;
    if (strays != 0) throw damaged(std::to_string(strays) + " values belong to no key");
    makeDurable();
}

// The tables, roots and marks are committed together. If this is interrupted, the file still has
// application id 0 and no objects, and the next open starts again from the beginning.
void Hive::CreateSchema() {
    WriteScope scope(*this);
    // Key and value ids are never reused, so the handle of a deleted key never names another.
    Exec(
        "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
        " lname TEXT NOT NULL, class TEXT NOT NULL DEFAULT '')");
    // Keeps siblings unique by folded name, so "Run" and "RUN" can't both exist under one parent,
    // and serves the lookup in ChildLocked.
    Exec("CREATE UNIQUE INDEX keys_by_name ON keys(parent, lname)");
    // SQLite ends an index entry with the row id, so the children of one parent lie here in id
    // order. EnumKey can continue after a given id without sorting.
    Exec("CREATE INDEX keys_by_parent ON keys(parent)");
    Exec(
        "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
        " lname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL)");
    // SetValue's ON CONFLICT clause names these two columns and needs this unique index to turn an
    // insert into an overwrite.
    Exec("CREATE UNIQUE INDEX vals_by_name ON vals(key, lname)");
    Exec("CREATE INDEX vals_by_key ON vals(key)");
    for (const RegRoot& r : kRoots) {
        // Inserting explicit ids also moves the AUTOINCREMENT counter, so after the roots the
        // first ordinary key gets id 5.
        Query q(Prepared("INSERT INTO keys(id, parent, name, lname) VALUES(?1, 0, ?2, ?3)"), file_);
        std::u16string folded = FoldRegName(r.name);
        q.Bind(1, r.id).Bind(2, r.name).Bind(3, folded).Step();
    }
    Exec("PRAGMA application_id = 1464881735");  // kApplicationId
    Exec("PRAGMA user_version = 1");             // kFormatVersion
    static_assert(kApplicationId == 1464881735 && kFormatVersion == 1);
    scope.Commit();
}

// 0 stands for no root. It isn't the id of a key, as ids start at 1 and 0 serves only as the
// parent of the roots.
Hive::KeyId Hive::RootId(uint32_t hkey) {
    const RegRoot* r = FindRegRoot(hkey);
    return r ? r->id : 0;
}

// The Locked helpers expect the caller to hold mutex_ already.
bool Hive::ExistsLocked(KeyId key) {
    Query q(Prepared("SELECT 1 FROM keys WHERE id = ?1"), file_);
    return q.Bind(1, key).Step();
}

// An empty result means only that no such child was found; it doesn't tell a missing child from a
// deleted parent. ResolveLocked and Create check the base key first for that reason.
std::optional<Hive::KeyId> Hive::ChildLocked(KeyId parent, std::u16string_view name) {
    Query q(Prepared("SELECT id FROM keys WHERE parent = ?1 AND lname = ?2"), file_);
    std::u16string folded = FoldRegName(name);
    if (!q.Bind(1, parent).Bind(2, folded).Step()) return std::nullopt;
    return q.Int(0);
}

// A malformed path is reported before a deleted base, and a deleted base before a missing name.
// `out` is written only on success, and an empty path yields `base` itself.
long Hive::ResolveLocked(KeyId base, std::u16string_view path, KeyId* out) {
    std::vector<std::u16string_view> parts;
    if (long rc = SplitPath(path, parts); rc != ERROR_SUCCESS) return rc;
    if (!ExistsLocked(base)) return ERROR_KEY_DELETED;
    KeyId key = base;
    for (std::u16string_view part : parts) {
        std::optional<KeyId> child = ChildLocked(key, part);
        if (!child) return ERROR_FILE_NOT_FOUND;
        key = *child;
    }
    *out = key;
    return ERROR_SUCCESS;
}

bool Hive::Exists(KeyId key) {
    std::lock_guard lock(mutex_);
    return ExistsLocked(key);
}

namespace {
// Only the second name is folded here, and no string is built. Comparing sizes first works because
// folding maps one unit to one unit.
bool SameFolded(const std::u16string& folded, std::u16string_view name) {
    if (folded.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (folded[i] != HiveFoldV1(name[i])) return false;
    return true;
}
}  // namespace

long Hive::Open(KeyId base, std::u16string_view path, KeyId* out) {
    std::lock_guard lock(mutex_);
    for (const OpenedPath& o : opened_) {
        // A remembered answer counts only while nothing has been written since. The path is
        // compared as given, so "A\B" and "\A\B" take separate entries with the same answer.
        if (o.generation != generation_ || o.base != base || !SameFolded(o.folded, path)) continue;
        if (o.result == ERROR_SUCCESS) *out = o.key;
        return o.result;
    }
    KeyId key = 0;
    long rc = ResolveLocked(base, path, &key);
    // Slots are reused in turn, oldest first. Failures are remembered too, so repeated probing for
    // an absent key doesn't reach the database until the next write.
    OpenedPath& o = opened_[openedNext_];
    openedNext_ = (openedNext_ + 1) % opened_.size();
    o.base = base;
    AssignFolded(o.folded, path);
    o.generation = generation_;
    o.result = rc;
    o.key = key;
    if (rc == ERROR_SUCCESS) *out = key;
    return rc;
}

long Hive::Create(KeyId base, std::u16string_view path, std::u16string_view keyClass, KeyId* out,
                  bool* created) {
    std::vector<std::u16string_view> parts;
    if (long rc = SplitPath(path, parts); rc != ERROR_SUCCESS) return rc;
    std::lock_guard lock(mutex_);
    if (!ExistsLocked(base)) return ERROR_KEY_DELETED;
    KeyId key = base;
    size_t i = 0;
    // Follows the part of the path that exists. For A\B\C with only A present it stops at i = 1
    // with `key` at A, and the loop below adds B and then C.
    for (; i < parts.size(); ++i) {
        std::optional<KeyId> child = ChildLocked(key, parts[i]);
        if (!child) break;
        key = *child;
    }
    if (created) *created = i < parts.size();
    if (i < parts.size()) {
        // The missing levels share one transaction, so a failure halfway leaves none of them. When
        // the whole path exists no transaction is opened and the remembered lookups stay valid.
        WriteScope scope(*this);
        for (; i < parts.size(); ++i) {
            Query q(Prepared("INSERT INTO keys(parent, name, lname, class) VALUES(?1, ?2, ?3, ?4)"), file_);
            std::u16string folded = FoldRegName(parts[i]);
            // The class goes to the last name only; keys made on the way get an empty one. A key
            // that already exists keeps its class, and `keyClass` is ignored.
            q.Bind(1, key)
                .Bind(2, parts[i])
                .Bind(3, folded)
                .Bind(4, i + 1 == parts.size() ? keyClass : std::u16string_view())
                .Step();
            // The last row id belongs to the connection, and mutex_ keeps other inserts out, so
            // this is the key just added. It becomes the parent of the next name.
            key = sqlite3_last_insert_rowid(db_);
        }
        scope.Commit();
    }
    *out = key;
    return ERROR_SUCCESS;
}

long Hive::DeleteKey(KeyId base, std::u16string_view path) {
    std::lock_guard lock(mutex_);
    KeyId key = 0;
    if (long rc = ResolveLocked(base, path, &key); rc != ERROR_SUCCESS) return rc;
    // An empty path resolves to the base itself, so this also stops a root handle from deleting
    // its own root.
    if (key <= kLastRootId) return ERROR_ACCESS_DENIED;
    WriteScope scope(*this);
    {
        // Values go before keys because the subtree is found by walking the key rows. With those
        // gone, the walk would yield only the top key and the values of its descendants would be
        // left over.
        Query q(
            Prepared("WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON "
                     "keys.parent = sub.id) DELETE FROM vals WHERE key IN (SELECT id FROM sub)"),
            file_);
        q.Bind(1, key).Step();
    }
    {
        Query q(
            Prepared("WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON "
                     "keys.parent = sub.id) DELETE FROM keys WHERE id IN (SELECT id FROM sub)"),
            file_);
        q.Bind(1, key).Step();
    }
    scope.Commit();
    return ERROR_SUCCESS;
}

long Hive::QueryValue(KeyId key, std::u16string_view name, RegValue* out) {
    // The lambda captures nothing, so that it converts to a plain function pointer; the
    // destination travels as the context. This form copies the value out, where QueryValueWith
    // lends it.
    return QueryValueWith(
        key, name, [](const RegValue& v, void* to) { *static_cast<RegValue*>(to) = v; }, out);
}

// `use` runs only on success and while mutex_ is held. Its argument is a cache slot or a local, so
// it must copy what it wants to keep.
long Hive::QueryValueWith(KeyId key, std::u16string_view name, void (*use)(const RegValue&, void*),
                          void* context) {
    if (name.size() > kMaxRegName) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    for (const ReadValue& r : read_) {
        if (r.generation != generation_ || r.key != key || !SameFolded(r.folded, name)) continue;
        if (r.result == ERROR_SUCCESS) use(r.value, context);
        return r.result;
    }
    long rc = ERROR_SUCCESS;
    RegValue value;
    {
        Query q(Prepared("SELECT name, type, data FROM vals WHERE key = ?1 AND lname = ?2"), file_);
        std::u16string folded = FoldRegName(name);
        if (q.Bind(1, key).Bind(2, folded).Step()) {
            value.name = q.Text(0);
            value.type = static_cast<uint32_t>(q.Int(1));
            value.data = q.Blob(2);
        } else {
            // A private mark for "no row". It is replaced just below by the code that tells a
            // missing value from a deleted key, so callers don't see it.
            rc = -1;
        }
    }
    if (rc == -1) rc = ExistsLocked(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    // Larger values are read from the database again each time, which bounds the memory the cache
    // slots hold. Failed lookups have no data and so are remembered as well.
    constexpr size_t kKeptValueBytes = 1024;
    if (value.data.size() <= kKeptValueBytes) {
        ReadValue& r = read_[readNext_];
        readNext_ = (readNext_ + 1) % read_.size();
        r.key = key;
        AssignFolded(r.folded, name);
        r.generation = generation_;
        r.result = rc;
        r.value = value;
    }
    if (rc == ERROR_SUCCESS) use(value, context);
    return rc;
}

long Hive::SetValue(KeyId key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data) {
    if (name.size() > kMaxRegName) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    // Moved before the statement runs, so remembered reads are dropped even if it throws. That
    // costs only a fresh read.
    ++generation_;
    // One statement, so a single change needs no explicit transaction; the first spelling
    // of the name and the value's place in the enumeration are kept on overwrite.
    Query q(Prepared("INSERT INTO vals(key, name, lname, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
                     " WHERE EXISTS(SELECT 1 FROM keys WHERE id = ?1)"
                     " ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data"),
            file_);
    std::u16string folded = FoldRegName(name);
    q.Bind(1, key).Bind(2, name).Bind(3, folded).Bind(4, type).BindBlob(5, data).Step();
    // The WHERE EXISTS clause inserts nothing when the key is gone, so 0 changed rows means a
    // deleted key. Overwriting a value with identical data still counts as one change.
    return sqlite3_changes(db_) == 0 ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

long Hive::DeleteValue(KeyId key, std::u16string_view name) {
    if (name.size() > kMaxRegName) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    ++generation_;
    Query q(Prepared("DELETE FROM vals WHERE key = ?1 AND lname = ?2"), file_);
    std::u16string folded = FoldRegName(name);
    q.Bind(1, key).Bind(2, folded).Step();
    // The key's existence is looked up only when nothing was deleted, to choose between the two
    // error codes.
    if (sqlite3_changes(db_) != 0) return ERROR_SUCCESS;
    return ExistsLocked(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// Walking a key by index costs one index step per call: the next index continues after the
// row returned last, unless anything changed since.
sqlite3_stmt* Hive::EnumStatement(EnumCursor& c, KeyId key, uint32_t index, const char* after, const char* at,
                                  const char* offset) {
    // With ids 10, 20 and 30 and the cursor at index 1 (id 20), index 2 reads the first id above
    // 20 and index 1 reads id 20 again. Once 10 is deleted, index 2 no longer exists, yet the old
    // cursor would still give 30; the generation check sends that call to the OFFSET form, which
    // counts rows from the start.
    bool valid = c.key == key && c.generation == generation_;
    sqlite3_stmt* stmt;
    if (valid && index == c.index + 1) {
        stmt = Prepared(after);
        sqlite3_bind_int64(stmt, 1, key);
        sqlite3_bind_int64(stmt, 2, c.rowId);
    } else if (valid && index == c.index) {
        stmt = Prepared(at);
        sqlite3_bind_int64(stmt, 1, c.rowId);
    } else {
        stmt = Prepared(offset);
        sqlite3_bind_int64(stmt, 1, key);
        sqlite3_bind_int64(stmt, 2, index);
    }
    // The statement is returned already bound, and the caller wraps it in a Query so that it is
    // reset afterwards.
    return stmt;
}

long Hive::EnumKey(KeyId key, uint32_t index, long (*use)(std::u16string_view, std::u16string_view, void*),
                   void* context) {
    std::lock_guard lock(mutex_);
    EnumCursor& c = keyCursor_;
    Query q(
        EnumStatement(c, key, index,
                      "SELECT id, name, class FROM keys WHERE parent = ?1 AND id > ?2 ORDER BY id LIMIT 1",
                      "SELECT id, name, class FROM keys WHERE id = ?1",
                      "SELECT id, name, class FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2"),
        file_);
    if (!q.Step()) {
        // Running past the end forgets the position, so the next call counts from the start.
        c = EnumCursor{};
        return ExistsLocked(key) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    }
    // The position is saved before `use` runs, so a caller whose callback reports an error can ask
    // for the same index again and get the row directly by its id.
    c = EnumCursor{key, index, q.Int(0), generation_};
    // The views point into the current row and end with `q`, so `use` has to copy the names. Its
    // return value becomes the result of the call.
    return use(q.TextView(1), q.TextView(2), context);
}

long Hive::EnumValue(KeyId key, uint32_t index, RegValue* out) {
    std::lock_guard lock(mutex_);
    EnumCursor& c = valueCursor_;
    Query q(
        EnumStatement(c, key, index,
                      "SELECT id, name, type, data FROM vals WHERE key = ?1 AND id > ?2 ORDER BY id LIMIT 1",
                      "SELECT id, name, type, data FROM vals WHERE id = ?1",
                      "SELECT id, name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"),
        file_);
    if (!q.Step()) {
        c = EnumCursor{};
        return ExistsLocked(key) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    }
    c = EnumCursor{key, index, q.Int(0), generation_};
    out->name = q.Text(1);
    out->type = static_cast<uint32_t>(q.Int(2));
    out->data = q.Blob(3);
    return ERROR_SUCCESS;
}

// Reading the class also proves the key exists; without that, a deleted key would look like one
// with no subkeys and no values. Name and class lengths are in UTF-16 units, `maxValueData` in
// bytes.
long Hive::QueryInfo(KeyId key, RegKeyInfo* out) {
    std::lock_guard lock(mutex_);
    {
        Query q(Prepared("SELECT class FROM keys WHERE id = ?1"), file_);
        if (!q.Bind(1, key).Step()) return ERROR_KEY_DELETED;
        out->keyClass = q.Text(0);
    }
    {
        // Lengths in UTF-16 code units: the blob form of the text is its UTF-16 bytes.
        Query q(Prepared("SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) / 2,"
                         " coalesce(max(length(CAST(class AS BLOB))), 0) / 2 FROM keys WHERE parent = ?1"),
                file_);
        q.Bind(1, key).Step();
        out->subkeys = static_cast<uint32_t>(q.Int(0));
        out->maxSubkeyName = static_cast<uint32_t>(q.Int(1));
        out->maxClass = static_cast<uint32_t>(q.Int(2));
    }
    {
        Query q(Prepared("SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) / 2,"
                         " coalesce(max(length(data)), 0) FROM vals WHERE key = ?1"),
                file_);
        q.Bind(1, key).Step();
        out->values = static_cast<uint32_t>(q.Int(0));
        out->maxValueName = static_cast<uint32_t>(q.Int(1));
        out->maxValueData = static_cast<uint32_t>(q.Int(2));
    }
    return ERROR_SUCCESS;
}

// Names come in the order the keys were created, since ids only grow. A key that doesn't exist
// gives an empty list and no error.
std::vector<std::u16string> Hive::SubkeyNames(KeyId key) {
    std::lock_guard lock(mutex_);
    Query q(Prepared("SELECT name FROM keys WHERE parent = ?1 ORDER BY id"), file_);
    q.Bind(1, key);
    std::vector<std::u16string> names;
    while (q.Step()) names.push_back(q.Text(0));
    return names;
}

std::vector<RegValue> Hive::Values(KeyId key) {
    std::lock_guard lock(mutex_);
    Query q(Prepared("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id"), file_);
    q.Bind(1, key);
    std::vector<RegValue> values;
    while (q.Step()) values.push_back(RegValue{q.Text(0), static_cast<uint32_t>(q.Int(1)), q.Blob(2)});
    return values;
}

// Read without mutex_. A changed number means a write was started, not that data differs: writes
// that fail or match nothing also move it.
uint64_t Hive::Generation() {
    return generation_.load();
}

void Hive::Atomically(const std::function<void()>& body) {
    // The lock is held while `body` runs, so other threads wait for the whole group. Calls to the
    // hive from `body` lock again on the same thread and join this transaction. An exception from
    // `body` rolls it back and is passed on.
    std::lock_guard lock(mutex_);
    WriteScope scope(*this);
    body();
    scope.Commit();
}

std::optional<Hive::KeyId> Hive::OpenPath(std::u16string_view fullPath) {
    std::u16string_view rest;
    const RegRoot* root = SplitRooted(fullPath, &rest);
    KeyId key = 0;
    if (!root || Open(root->id, rest, &key) != ERROR_SUCCESS) return std::nullopt;
    return key;
}

// A bare root such as "HKLM" returns the root's id without creating anything. An unknown root or a
// malformed path gives an empty result.
std::optional<Hive::KeyId> Hive::CreatePath(std::u16string_view fullPath) {
    std::u16string_view rest;
    const RegRoot* root = SplitRooted(fullPath, &rest);
    KeyId key = 0;
    bool created = false;
    if (!root || Create(root->id, rest, u"", &key, &created) != ERROR_SUCCESS) return std::nullopt;
    return key;
}

bool Hive::SetValueAt(std::u16string_view fullPath, std::u16string_view name, uint32_t type,
                      std::span<const uint8_t> data) {
    // Holding the lock over both steps keeps another thread from deleting the key between them.
    // The two steps commit separately unless the call is made inside Atomically.
    std::lock_guard lock(mutex_);
    std::optional<KeyId> key = CreatePath(fullPath);
    return key && SetValue(*key, name, type, data) == ERROR_SUCCESS;
}

bool Hive::SetStringAt(std::u16string_view fullPath, std::u16string_view name, std::u16string_view text) {
    // Registry strings are stored with their terminator: "ab" becomes 3 units and 6 bytes.
    std::u16string withZero(text);
    withZero.push_back(u'\0');
    return SetValueAt(fullPath, name, REG_SZ,
                      std::span(reinterpret_cast<const uint8_t*>(withZero.data()), withZero.size() * 2));
}

bool Hive::SetDwordAt(std::u16string_view fullPath, std::u16string_view name, uint32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    return SetValueAt(fullPath, name, REG_DWORD, bytes);
}

std::optional<RegValue> Hive::GetValueAt(std::u16string_view fullPath, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    std::optional<KeyId> key = OpenPath(fullPath);
    RegValue v;
    if (!key || QueryValue(*key, name, &v) != ERROR_SUCCESS) return std::nullopt;
    return v;
}

std::optional<std::u16string> Hive::GetStringAt(std::u16string_view fullPath, std::u16string_view name) {
    std::optional<RegValue> v = GetValueAt(fullPath, name);
    // An odd byte count can't be UTF-16 text, so it is treated like a wrong type.
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ) || v->data.size() % 2 != 0) return std::nullopt;
    std::u16string s(v->data.size() / 2, u'\0');
    std::memcpy(s.data(), v->data.data(), v->data.size());
    // Removes one terminator at most. Text stored without one is accepted as it is, and zeros
    // further inside stay in the result.
    if (!s.empty() && s.back() == u'\0') s.pop_back();
    return s;
}

std::optional<uint32_t> Hive::GetDwordAt(std::u16string_view fullPath, std::u16string_view name) {
    std::optional<RegValue> v = GetValueAt(fullPath, name);
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
    uint32_t d;
    std::memcpy(&d, v->data.data(), 4);
    return d;
}

// A bare root name resolves to a root id, which DeleteKey denies, so the result is false.
bool Hive::DeleteKeyAt(std::u16string_view fullPath) {
    std::u16string_view rest;
    const RegRoot* root = SplitRooted(fullPath, &rest);
    return root && DeleteKey(root->id, rest) == ERROR_SUCCESS;
}

bool Hive::DeleteValueAt(std::u16string_view fullPath, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    std::optional<KeyId> key = OpenPath(fullPath);
    return key && DeleteValue(*key, name) == ERROR_SUCCESS;
}

void Hive::DumpLocked(KeyId key, const std::u16string& path, std::string& out) {
    // Depth first with a stack of its own, each key at most once: no hive makes it recurse.
    struct Pending {
        KeyId id;
        std::u16string path;
    };
    std::vector<Pending> stack{{key, path}};
    std::unordered_set<KeyId> seen;
    while (!stack.empty()) {
        Pending at = std::move(stack.back());
        stack.pop_back();
        // The set ends the walk even if the parent links formed a loop: a key met a second time is
        // skipped together with its subtree.
        if (!seen.insert(at.id).second) continue;
        out += regtext::ToUtf8(at.path) + "\n";
        for (const RegValue& v : Values(at.id)) AppendRendering(v, out);
        std::vector<std::u16string> children = SubkeyNames(at.id);
        // The stack hands back the last entry first, so children are pushed in reverse to be
        // printed in creation order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            std::optional<KeyId> id = ChildLocked(at.id, *child);
            if (id) stack.push_back({*id, at.path + u"\\" + *child});
        }
    }
}

std::string Hive::Dump(std::u16string_view fullPath) {
    std::lock_guard lock(mutex_);
    std::string out;
    if (fullPath.empty()) {
        for (const RegRoot& r : kRoots) DumpLocked(r.id, std::u16string(r.name), out);
        return out;
    }
    std::u16string_view rest;
    const RegRoot* root = SplitRooted(fullPath, &rest);
    KeyId key = 0;
    // An unknown root or path gives an empty string, not an error.
    if (!root || ResolveLocked(root->id, rest, &key) != ERROR_SUCCESS) return out;
    std::u16string path(root->name);
    std::vector<std::u16string_view> parts;
    SplitPath(rest, parts);
    // Show the names as stored, not as the caller spelled them.
    KeyId walk = root->id;
    for (std::u16string_view part : parts) {
        // The dereference relies on the successful resolve above: the same names are followed
        // under the same lock, so each child is still there.
        walk = *ChildLocked(walk, part);
        Query q(Prepared("SELECT name FROM keys WHERE id = ?1"), file_);
        q.Bind(1, walk).Step();
        path += u"\\" + q.Text(0);
    }
    DumpLocked(key, path, out);
    return out;
}

// Returns "ok" for a sound database, otherwise the problems found, one per line. Unlike the check
// made at opening, it gathers the rows returned and not just the first.
std::string Hive::IntegrityCheck() {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        Fail("integrity check");
    std::string out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!out.empty()) out += '\n';
        out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace ce
