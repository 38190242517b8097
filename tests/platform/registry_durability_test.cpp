// The hive on disk: a killed writer never loses a committed change nor damages the file, a
// damaged or foreign file is refused by name and left as it was, and threads share one hive.
#include <algorithm>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ce/registry.h"
#include "platform/registry/hive.h"

namespace {

namespace fs = std::filesystem;

// Gives a test a fresh folder of its own and removes it with its contents at the end. Declare it
// before a hive that lives inside: locals are destroyed in reverse order, so the hive closes its
// file before the folder goes.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen name over the six X characters, so it needs a modifiable
        // string, and that string then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "wanderpad-hive-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing. An exception leaving a
        // destructor would end the whole test process.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps the bytes exact for the before-and-after comparison. A file that cannot be
    // opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Joins prefix and number, so ("v", 12) gives u"v12". Widening unit by unit is right because the
// callers pass ASCII prefixes.
std::u16string Name(const char* prefix, int i) {
    std::string s = prefix + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

// SQLite's own verdict, through a connection of its own.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    // This text stays in place if opening or preparing fails, so a caller comparing with "ok" sees
    // a failure and not an empty verdict.
    std::string verdict = "cannot open";
    // Without the create flag a missing file is an error. With it, SQLite would make an empty
    // database and find that one in order.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // The first row is enough, since SQLite returns the single row "ok" when it finds nothing
        // wrong. The text belongs to the statement and has to be copied before the statement is
        // finalized.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    // SQLite hands out a connection even when opening fails, so it is closed on both paths, and
    // after the statement, which would otherwise keep it busy.
    sqlite3_close(db);
    return verdict;
}

// The child writes, and reports each committed step through the pipe. It alternates single
// values with a three-value key created in one transaction and the subtree deletion of an
// older key, so the kill can land inside any kind of commit.
[[noreturn]] void RunWriter(const fs::path& file, int reportFd) {
    // This runs in a forked child, so it leaves through _exit: the test framework's copied state
    // and output buffers must not be run down a second time. The codes tell the parent what went
    // wrong: 2 an exception, 3 a refused value, 4 a refused deletion, 5 a failed report.
    try {
        ce::Hive hive(file);
        for (int i = 0;; ++i) {
            if (!hive.SetDwordAt(u"HKLM\\Dur\\Single", Name("v", i), static_cast<uint32_t>(i))) _exit(3);
            // The key, its subkey Sub and three values go into one commit, which lets the parent
            // check that they appear together or not at all.
            hive.Atomically([&] {
                std::u16string key = u"HKLM\\Dur\\Batch\\" + Name("k", i);
                hive.SetDwordAt(key, u"a", i);
                hive.SetDwordAt(key + u"\\Sub", u"b", i);
                hive.SetStringAt(key, u"c", Name("text", i));
            });
            // Deletion trails creation by two steps. At i = 5 the key k3 goes, leaving k4 and k5.
            if (i >= 2 && !hive.DeleteKeyAt(u"HKLM\\Dur\\Batch\\" + Name("k", i - 2))) _exit(4);
            // The report has to stay the last action of a step. A number read by the parent then
            // means that the calls of that step have returned, which is what the later checks rest
            // on.
            if (write(reportFd, &i, sizeof i) != sizeof i) _exit(5);
        }
    } catch (...) {
        _exit(2);
    }
}

// The parameter is the number of reports the parent reads before it kills the writer.
class HiveKill : public ::testing::TestWithParam<int> {};

TEST_P(HiveKill, EveryReportedWriteSurvivesAndTheFileStaysSound) {
    const int killAfter = GetParam();
    TempFolder folder;
    fs::path file = folder.path() / "registry.db";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The fork comes before the parent opens a hive, because an SQLite connection must not be
    // carried into a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        RunWriter(file, fds[1]);
    }
    // The parent has to give up its own copy of the write end. Otherwise a read would wait forever
    // after the child died early, where it now returns 0 and fails the test.
    close(fds[1]);
    int reported = -1;
    // Steps count from 0, so with killAfter = 3 the loop reads 0, 1 and 2 and stops with reported
    // at 2.
    for (int got; reported + 1 < killAfter;) {
        ASSERT_EQ(read(fds[0], &got, sizeof got), static_cast<ssize_t>(sizeof got))
            << "the writer stopped early";
        reported = got;
    }
    // SIGKILL cannot be caught, so the child gets no chance to finish a commit or close the hive.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the writer is gone, and its file locks with it, before the file is opened
    // here.
    waitpid(child, &status, 0);
    close(fds[0]);
    // Tells the kill apart from a writer that gave up by itself, whose exit code is then printed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exit " << WEXITSTATUS(status);

    // SQLite looks at the file before the hive does, so a fault found here cannot come from the
    // hive's own opening code.
    EXPECT_EQ(IntegrityOf(file), "ok");
    ce::Hive hive(file);
    EXPECT_EQ(hive.IntegrityCheck(), "ok");
    for (int i = 0; i <= reported; ++i)
        ASSERT_EQ(hive.GetDwordAt(u"HKLM\\Dur\\Single", Name("v", i)), static_cast<uint32_t>(i)) << i;
    // Batches are whole or absent: never a key with only some of its values.
    std::optional<ce::Hive::KeyId> batches = hive.OpenPath(u"HKLM\\Dur\\Batch");
    ASSERT_TRUE(batches);
    std::vector<std::u16string> keys = hive.SubkeyNames(*batches);
    EXPECT_GE(keys.size(), 1u);
    EXPECT_LE(keys.size(), 3u);  // the two newest, and one more if the kill fell between batch and delete
    for (const std::u16string& k : keys) {
        std::u16string key = u"HKLM\\Dur\\Batch\\" + k;
        EXPECT_TRUE(hive.GetDwordAt(key, u"a")) << std::string(k.begin(), k.end());
        EXPECT_TRUE(hive.GetDwordAt(key + u"\\Sub", u"b"));
        EXPECT_TRUE(hive.GetStringAt(key, u"c"));
    }
    // The writer may have gone on past the last step it reported before the kill landed (and
    // deleted that step's key two steps later), but never fallen behind it.
    int newest = -1;
    // Drops the leading k and compares numbers. Compared as text, k9 would count as newer than
    // k10.
    for (const std::u16string& k : keys) newest = std::max(newest, std::stoi(std::string(k.begin() + 1, k.end())));
    EXPECT_GE(newest, reported);
    // The reopened hive takes new changes.
    EXPECT_TRUE(hive.SetDwordAt(u"HKLM\\Dur", u"after", 1));
}

// With 1 the parent has not yet seen a step that deletes. With 3 it has, since step 2 removes k0.
// The larger counts let the kill fall on a hive with a longer past.
INSTANTIATE_TEST_SUITE_P(KillPoints, HiveKill, ::testing::Values(1, 3, 17, 60, 150));

TEST(HiveFile, KeepsEverythingAcrossReopen) {
    TempFolder folder;
    fs::path file = folder.path() / "registry.db";
    {
        // The inner scope closes this hive before the file is opened again, because a second hive
        // on the same file is refused while the first is open.
        ce::Hive hive(file);
        ASSERT_TRUE(hive.SetStringAt(u"HKLM\\Software\\Halvern\\Wanderpad\\1", u"Param", u"Left Click"));
        ASSERT_TRUE(hive.SetDwordAt(u"HKLM\\Software\\Halvern\\Wanderpad\\1", u"NumVal", 3));
        // Zeta is created before Alpha so that creation order differs from alphabetical order. The
        // final check can then tell which of the two the file preserved.
        ASSERT_TRUE(hive.CreatePath(u"HKLM\\Software\\Zeta"));
        ASSERT_TRUE(hive.CreatePath(u"HKLM\\Software\\Alpha"));
    }
    ce::Hive hive(file);
    EXPECT_EQ(hive.GetStringAt(u"HKLM\\SOFTWARE\\halvern\\wanderpad\\1", u"param"), u"Left Click");
    EXPECT_EQ(hive.GetDwordAt(u"HKLM\\Software\\Halvern\\Wanderpad\\1", u"NumVal"), 3u);
    std::optional<ce::Hive::KeyId> software = hive.OpenPath(u"HKLM\\Software");
    ASSERT_TRUE(software);
    EXPECT_EQ(hive.SubkeyNames(*software), (std::vector<std::u16string>{u"Halvern", u"Zeta", u"Alpha"}));
}

// The file is built by a function because its folder exists only once the test runs. The what text
// becomes part of the test's name, so it must keep to letters, digits and underscores.
struct BadFile {
    const char* what;
    std::string (*make)(const fs::path& file);  // writes the file, returns the expected message part
};

std::string MakeForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // This is a valid database with a table that is not the hive's. SQLite opens it without
    // complaint, so the refusal has to come from the hive's own look at the contents.
    sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return "is not a registry hive";
}

std::string MakeTextFile(const fs::path& file) {
    WriteFile(file, "[HKEY_LOCAL_MACHINE]\nthis is no database, just text that happens to be here\n");
    return "is not a registry hive";
}

std::string MakeDamagedHive(const fs::path& file) {
    {
        // Spreads 400 values over 20 keys. At 100 characters apiece they fill more than 40,000
        // bytes, so the file reaches past the range damaged below. The scope closes the hive
        // before the bytes are read back.
        ce::Hive hive(file);
        for (int i = 0; i < 400; ++i)
            hive.SetStringAt(u"HKLM\\Big\\" + Name("k", i % 20), Name("v", i), std::u16string(100, u'x'));
    }
    // Bytes 8192 up to 24576 are overwritten. The start stays as it was, so the file still passes
    // for a hive and the refusal has to say damaged, not foreign.
    std::string bytes = ReadFile(file);
    // Overwrite the pages after the first ones (the header stays intact).
    for (size_t i = 4096 * 2; i < bytes.size() && i < 4096 * 6; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    WriteFile(file, bytes);
    return "is damaged";
}

// Changes the file through a connection of its own, so the hive that made it must be closed by
// then. The error text is allocated by SQLite and has to go back through sqlite3_free, which
// accepts null.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The hive is closed on return, which leaves the file free for the SQL that follows.
void MakeBluetoothTree(const fs::path& file) {
    ce::Hive hive(file);
    hive.SetDwordAt(u"HKLM\\Software\\Microsoft\\Bluetooth\\Radio", u"On", 1);
    hive.SetDwordAt(u"HKLM\\Software\\Halvern", u"v", 2);
}

// The name index of the keys is swapped for one built from a copy in which (Microsoft,
// "bluetooth") leads to key 0, the unseen parent of the roots. Every page is still in use
// and every b-tree well formed; only the index disagrees with its table.
std::string MakeDamagedIndex(const fs::path& file) {
    MakeBluetoothTree(file);
    // SELECT * fills the copy by position, so its columns must stay in the same order as those of
    // the keys table.
    RunSql(file,
           "CREATE TABLE copy(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
           " lname TEXT NOT NULL, class TEXT NOT NULL DEFAULT '');"
           "INSERT INTO copy SELECT * FROM keys;"
           "UPDATE copy SET id = 0 WHERE lname = 'bluetooth';"
           "CREATE UNIQUE INDEX copy_by_name ON copy(parent, lname);");
    // Subtracting a root page from the sum of both swaps them in one statement: with pages 5 and 9
    // the sum is 14, so 5 becomes 9 and 9 becomes 5. A page is thus neither shared nor orphaned.
    RunSql(file,
           "PRAGMA writable_schema = ON;"
           "UPDATE sqlite_schema SET rootpage = (SELECT rootpage FROM sqlite_schema WHERE name = 'copy_by_name')"
           " + (SELECT rootpage FROM sqlite_schema WHERE name = 'keys_by_name') - rootpage"
           " WHERE name IN ('keys_by_name', 'copy_by_name');");
    return "is damaged";
}

// A key whose parent is its own child: each row is sound, the tree is a cycle.
std::string MakeCyclicTree(const fs::path& file) {
    MakeBluetoothTree(file);
    // Bluetooth is already a child of Microsoft, so climbing from Radio would go round between the
    // two without reaching a root. An ordinary UPDATE keeps the name index in step, which leaves
    // the shape of the tree as the one thing wrong.
    RunSql(file,
           "UPDATE keys SET parent = (SELECT id FROM keys WHERE lname = 'bluetooth')"
           " WHERE lname = 'microsoft';");
    return "is damaged";
}

std::string MakeNewerFormat(const fs::path& file) {
    { ce::Hive hive(file); }
    // The file is a real, empty hive apart from its version number, so the refusal can rest on
    // that number alone.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return "has format version 7";
}

class HiveBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(HiveBadFile, IsRefusedByNameAndLeftUntouched) {
    TempFolder folder;
    fs::path file = folder.path() / "registry.db";
    std::string expected = GetParam().make(file);
    // Taken after the builder has closed the file, so that a later difference comes from the
    // attempt to open it.
    std::string before = ReadFile(file);
    try {
        ce::Hive hive(file);
        FAIL() << "a bad hive was accepted";
    } catch (const ce::HiveError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    // A refused open must not write: no tables added to a foreign database and no repair tried on
    // a damaged one.
    EXPECT_EQ(ReadFile(file), before);
}

INSTANTIATE_TEST_SUITE_P(Files, HiveBadFile,
                         ::testing::Values(BadFile{"foreign", MakeForeignDatabase},
                                           BadFile{"text", MakeTextFile}, BadFile{"damaged", MakeDamagedHive},
                                           BadFile{"newer", MakeNewerFormat},
                                           BadFile{"damaged_index", MakeDamagedIndex},
                                           BadFile{"cyclic_tree", MakeCyclicTree}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(HiveFile, AFolderThatCannotHoldTheFileIsRefusedByName) {
    TempFolder folder;
    // The parent folder is left uncreated on purpose. The hive has to report that, with the path
    // in the message, and not make the folder itself.
    fs::path file = folder.path() / "missing-folder" / "registry.db";
    try {
        ce::Hive hive(file);
        FAIL();
    } catch (const ce::HiveError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST(HiveFile, IsHeldByOneHiveAtATime) {
    TempFolder folder;
    fs::path file = folder.path() / "registry.db";
    ce::Hive first(file);
    ASSERT_TRUE(first.SetDwordAt(u"HKLM\\A", u"v", 1));
    try {
        ce::Hive second(file);
        FAIL() << "two hives share one file";
    } catch (const ce::HiveError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string() + ": is in use by another device"),
                  std::string::npos)
            << e.what();
    }
    // The refused second opening must not have cost the first hive its hold on the file.
    EXPECT_TRUE(first.SetDwordAt(u"HKLM\\A", u"v", 2)) << "the first keeps working";
}

TEST(HiveTransaction, AFailedBatchLeavesNothingBehind) {
    ce::Hive hive{{}};
    ASSERT_TRUE(hive.SetDwordAt(u"HKLM\\T", u"kept", 1));
    std::string before = hive.Dump();
    // The exception is thrown after an overwrite, a new subkey and a deletion of the whole key, so
    // the rollback has to undo all three. It must also reach the caller with its own type.
    EXPECT_THROW(hive.Atomically([&] {
        hive.SetDwordAt(u"HKLM\\T", u"kept", 2);
        hive.SetDwordAt(u"HKLM\\T\\New", u"x", 3);
        hive.DeleteKeyAt(u"HKLM\\T");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(hive.Dump(), before);
    // A transaction left open by the failed batch would show here, where an ordinary write has to
    // work again.
    EXPECT_TRUE(hive.SetDwordAt(u"HKLM\\T", u"later", 4));
    EXPECT_EQ(hive.GetDwordAt(u"HKLM\\T", u"later"), 4u);
}

TEST(HiveThreads, ConcurrentWritersAndReadersLoseNothing) {
    TempFolder folder;
    ce::Hive hive(folder.path() / "registry.db");
    constexpr int kThreads = 4, kWrites = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. The hive is shared
        // by reference, which holds because the threads are joined before it is destroyed.
        threads.emplace_back([&hive, t] {
            // With one writing thread per key, the order of values within a key is known in
            // advance, and the last check can demand v0 to v99 in sequence.
            std::u16string key = u"HKLM\\Threads\\" + Name("t", t);
            for (int i = 0; i < kWrites; ++i) {
                hive.SetDwordAt(key, Name("v", i), i);
                // Readers walk another thread's key meanwhile.
                if (auto other = hive.OpenPath(u"HKLM\\Threads\\" + Name("t", (t + 1) % kThreads))) {
                    ce::RegValue v;
                    // The neighbour may add values during this walk, so the loop has no fixed
                    // count and stops at the first index that gives no value. The body is empty
                    // because the reading itself is the load.
                    for (uint32_t k = 0; hive.EnumValue(*other, k, &v) == ERROR_SUCCESS; ++k) {
                    }
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        std::optional<ce::Hive::KeyId> key = hive.OpenPath(u"HKLM\\Threads\\" + Name("t", t));
        ASSERT_TRUE(key);
        std::vector<ce::RegValue> values = hive.Values(*key);
        ASSERT_EQ(values.size(), static_cast<size_t>(kWrites));
        for (int i = 0; i < kWrites; ++i) EXPECT_EQ(values[i].name, Name("v", i));
    }
}

}  // namespace
