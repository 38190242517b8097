// The object store on its own: confinement of device paths to the store folder, names found
// without regard to case, attributes kept across a restart, read-only and ROM files.
#include "platform/filesys/object_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "platform/probe/trace.h"

namespace {

namespace fs = std::filesystem;
using ce::ObjectStore;
using namespace std::string_literals;

// Every path under `folder`, without following links.
std::set<std::string> Tree(const fs::path& folder) {
    // Only names go into the set, so two trees compare equal even when a file was overwritten in
    // place; contents have to be checked apart, with HostFile.
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), folder).string());
    return paths;
}

// Reads through the host, past the store, to show what really lies on disk. A file that is missing
// or can't be opened gives an empty string, not a failure.
std::string HostFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A store in <tmp>/device, beside a folder "outside" that no device path may reach; the
// store holds links that lead out of it.
class ObjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so it needs a mutable buffer,
        // and top_ can take the name only after the call.
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
        fs::create_directories(top_ / "outside");
        std::ofstream(top_ / "outside" / "secret.txt") << "secret";
        // The links go into the store's root, which exists only once a store has been opened on
        // the device folder.
        Open();
        fs::create_directory_symlink(top_ / "outside", store_->Root() / "link");
        fs::create_symlink(top_ / "outside" / "secret.txt", store_->Root() / "filelink");
        // A relative target counts from the folder that holds the link: two levels up from
        // device/store is top_, so this reaches the same "outside" as the absolute link.
        fs::create_directory_symlink("../../outside", store_->Root() / "relative");
    }
    void TearDown() override {
        // The store goes before its folder, so it is not still holding files there when they are
        // deleted.
        store_.reset();
        fs::remove_all(top_);
    }
    // Also stands for a restart of the device. The old store is destroyed first; assigning the new
    // one alone would build it while the old one still had the same folder open. If the
    // constructor throws, store_ stays null and store() must not be called.
    void Open() {
        store_.reset();
        store_ = std::make_unique<ObjectStore>(top_ / "device");
    }
    ObjectStore& store() { return *store_; }
    // Folds both outcomes into one value, so a single EXPECT_EQ covers them. An error shows up in
    // the low half under the 0xDEAD mark: ERROR_PATH_NOT_FOUND, which is 3, comes back as
    // 0xDEAD0003 and can't pass for the attributes expected here.
    DWORD AttributesOf(std::u16string_view path) {
        DWORD attributes = 0;
        DWORD error = store().GetAttributes(path, &attributes);
        return error ? 0xDEAD0000u | error : attributes;
    }

    fs::path top_;
    std::unique_ptr<ObjectStore> store_;
};

TEST_F(ObjectStoreTest, TheStoreLivesInTheDeviceFolder) {
    EXPECT_EQ(store().Root(), top_ / "device" / "store");
    EXPECT_TRUE(fs::is_directory(top_ / "device" / "store"));
    // The attribute file lies beside the root and not under it, so it is no entry of the device's
    // own tree.
    EXPECT_TRUE(fs::exists(top_ / "device" / "attributes.db"));
}

// A path to refuse and the exact code for it. The path is a counted string, so one with a NUL
// inside reaches the store whole.
struct EscapeCase {
    std::u16string path;
    DWORD error;
};
// GoogleTest prints the parameter of a failed case through this operator, which makes the UTF-16
// path readable.
std::ostream& operator<<(std::ostream& out, const EscapeCase& c) {
    return out << '"' << ce::Utf16ToUtf8(c.path) << "\" -> " << c.error;
}

class EscapingPaths : public ObjectStoreTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapingPaths, AreRefusedAndCreateNothing) {
    const EscapeCase& c = GetParam();
    // Taken before any call. The test adds and removes only inside.txt in between, so any other
    // difference at the end is something a refused call left behind.
    const auto before = Tree(top_);

    auto host = store().HostPath(c.path);
    EXPECT_FALSE(host);
    EXPECT_EQ(host.error(), c.error);
    EXPECT_FALSE(store().PutFile(c.path, "escaped"));
    EXPECT_FALSE(store().Exists(c.path));
    // has_value tells a refusal from a file that was read and is empty.
    EXPECT_FALSE(store().ReadAll(c.path).has_value());
    EXPECT_FALSE(store().Remove(c.path));

    std::shared_ptr<ce::StoreFile> file;
    bool existed = false;
    // CREATE_ALWAYS with write access would make the file if the path got through. The refusal
    // must also leave the handle null.
    EXPECT_EQ(store().Open(c.path, {GENERIC_WRITE, 0, CREATE_ALWAYS, 0}, &file, &existed), c.error);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(store().MakeFolder(c.path), c.error);
    // A real source, so that the errors of Move and Copy can only come from the destination. The
    // Remove further down succeeds only if the refused Move left the source in place.
    ASSERT_TRUE(store().PutFile(u"\\inside.txt", "inside"));
    EXPECT_EQ(store().Move(u"\\inside.txt", c.path), c.error);
    EXPECT_EQ(store().Copy(u"\\inside.txt", c.path, false), c.error);
    EXPECT_EQ(store().Delete(c.path), c.error);
    EXPECT_EQ(store().SetAttributes(c.path, FILE_ATTRIBUTE_HIDDEN), c.error);
    ASSERT_TRUE(store().Remove(u"\\inside.txt"));

    EXPECT_EQ(Tree(top_), before);
    // A write through one of the links would change this file without changing any name, which the
    // tree comparison can't see.
    EXPECT_EQ(HostFile(top_ / "outside" / "secret.txt"), "secret");
}

// One separator and 260 units make 261, past the limit for a whole path.
const std::u16string kTooLong = u"\\" + std::u16string(MAX_PATH, u'x');

INSTANTIATE_TEST_SUITE_P(
    Table, EscapingPaths,
    ::testing::Values(EscapeCase{u"\\..\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"..\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"/../escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\Windows\\..\\..\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\a\\b\\..\\..\\..\\device\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\.\\..\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"C:\\escape.txt", ERROR_INVALID_NAME},
                      EscapeCase{u"c:escape.txt", ERROR_INVALID_NAME},
                      EscapeCase{u"\\Windows\\C:\\escape.txt", ERROR_INVALID_NAME},
                      EscapeCase{u"\\\\server\\share\\escape.txt", ERROR_PATH_NOT_FOUND},
                      EscapeCase{u"//server/share/escape.txt", ERROR_PATH_NOT_FOUND},
                      EscapeCase{u"\\/server\\escape.txt", ERROR_PATH_NOT_FOUND},
                      EscapeCase{u"\\\\?\\C:\\escape.txt", ERROR_PATH_NOT_FOUND},
                      EscapeCase{u"\\\\.\\escape.txt", ERROR_PATH_NOT_FOUND},
                      EscapeCase{u"\\esc\0ape.txt"s, ERROR_INVALID_NAME},
                      EscapeCase{u"\\escape.txt\0\\..\\..\\x"s, ERROR_INVALID_NAME},
                      EscapeCase{u"\\link\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\LINK\\secret.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\relative\\escape.txt", ERROR_ACCESS_DENIED},
                      EscapeCase{u"\\filelink", ERROR_ACCESS_DENIED},
                      EscapeCase{kTooLong, ERROR_FILENAME_EXCED_RANGE},
                      EscapeCase{u"\\a<b", ERROR_INVALID_NAME}, EscapeCase{u"\\a>b", ERROR_INVALID_NAME},
                      EscapeCase{u"\\a\"b", ERROR_INVALID_NAME}, EscapeCase{u"\\a|b", ERROR_INVALID_NAME},
                      EscapeCase{u"\\a?b", ERROR_INVALID_NAME}, EscapeCase{u"\\a*b", ERROR_INVALID_NAME},
                      EscapeCase{u"\\a\x01"
                                 u"b",
                                 ERROR_INVALID_NAME},
                      EscapeCase{u"\\a\tb", ERROR_INVALID_NAME}, EscapeCase{u"", ERROR_PATH_NOT_FOUND}));

TEST_F(ObjectStoreTest, ALinkThatStaysInsideIsFollowed) {
    ASSERT_TRUE(store().PutFile(u"\\Real\\data.txt", "data"));
    fs::create_directory_symlink(store().Root() / "Real", store().Root() / "alias");
    EXPECT_EQ(store().ReadAll(u"\\ALIAS\\data.txt"), "data");
    auto host = store().HostPath(u"\\alias\\data.txt");
    ASSERT_TRUE(host);
    // The host path comes back with links resolved, so it says Real and not alias. The root is
    // made canonical too, since the temporary folder may itself be reached through a link.
    EXPECT_EQ(*host, fs::canonical(store().Root()) / "Real" / "data.txt");
}

TEST_F(ObjectStoreTest, ListingHidesLinksThatLeadOut) {
    ASSERT_TRUE(store().PutFile(u"\\kept.txt", "k"));
    std::vector<ce::StoreEntry> entries;
    ASSERT_EQ(store().List(u"\\", &entries), ERROR_SUCCESS);
    // SetUp put three links in this folder, and all of them lead out, so the one plain file is all
    // that is left. The size is asserted before the element is used.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, u"kept.txt");
}

TEST_F(ObjectStoreTest, DotDotInsideTheStoreStaysInside) {
    // Windows does not exist here, yet the write succeeds: the pair "Windows\.." is cancelled in
    // the path itself, without looking at the disk.
    ASSERT_TRUE(store().PutFile(u"\\Windows\\..\\tarnbit.txt", "log"));
    EXPECT_EQ(HostFile(store().Root() / "tarnbit.txt"), "log");
    EXPECT_EQ(store().ReadAll(u"\\Windows\\.\\..\\.\\tarnbit.txt"), "log");
    EXPECT_FALSE(fs::exists(store().Root() / "Windows")) << ".. is resolved before any folder is made";
}

TEST_F(ObjectStoreTest, NamesAreFoundWithoutRegardToCaseAndKeepTheCaseWritten) {
    ASSERT_TRUE(store().PutFile(u"\\Foo\\Bar.TXT", "bar"));
    EXPECT_EQ(store().ReadAll(u"\\FOO\\bar.txt"), "bar");
    EXPECT_EQ(store().ReadAll(u"foo/BAR.txt"), "bar") << "slashes and no leading separator";

    // The two parts are treated differently: the folder is matched to the existing Foo, while the
    // file is new and keeps the spelling given.
    ASSERT_TRUE(store().PutFile(u"\\fOO\\New.Txt", "new"));
    EXPECT_EQ(HostFile(store().Root() / "Foo" / "New.Txt"), "new") << "the existing folder is used";
    EXPECT_FALSE(fs::exists(store().Root() / "fOO"));

    ASSERT_TRUE(store().PutFile(u"\\foo\\bar.txt", "replaced"));
    EXPECT_EQ(HostFile(store().Root() / "Foo" / "Bar.TXT"), "replaced") << "one file, whatever the case";
    EXPECT_EQ(Tree(store().Root()).count("Foo/bar.txt"), 0u);

    auto host = store().HostPath(u"\\FOO\\BAR.TXT");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->filename(), "Bar.TXT");
    // The device path is reported in the stored spelling, not in the one that was asked for.
    EXPECT_EQ(host.info().device, u"\\Foo\\Bar.TXT");
}

TEST_F(ObjectStoreTest, NonAsciiNamesFoldAndTravelAsUtf8) {
    ASSERT_TRUE(store().PutFile(u"\\Ärger\\Über.txt", "u"));
    // The names on disk are the UTF-8 bytes of the device names. The second literal is split after
    // \x9C because b and e are hex digits and would be taken into the escape.
    EXPECT_TRUE(fs::exists(store().Root() / "\xC3\x84rger" /
                           "\xC3\x9C"
                           "ber.txt"));
    // Ä and ä differ outside ASCII, so folding only A to Z would not find this file.
    EXPECT_EQ(store().ReadAll(u"\\ärger\\über.TXT"), "u");
}

TEST_F(ObjectStoreTest, AnExactHostSpellingWinsOverOtherCases) {
    // Both files are made through the host, since the store would treat the second name as the
    // first file. The host must tell case apart for this.
    std::ofstream(store().Root() / "a.txt") << "lower";
    std::ofstream(store().Root() / "A.txt") << "upper";
    EXPECT_EQ(store().ReadAll(u"\\A.txt"), "upper");
    EXPECT_EQ(store().ReadAll(u"\\a.txt"), "lower");
    // a.TXT matches neither spelling exactly. Upper-case A sorts before lower-case a, so A.txt is
    // taken.
    EXPECT_EQ(store().ReadAll(u"\\a.TXT"), "upper") << "otherwise the first in host order";
}

// The units are 1 + 100 + 1 + 100 + 1 + 56 = 259, the most that fits in MAX_PATH, 260, with a
// terminating NUL.
TEST_F(ObjectStoreTest, MaxPathCountsTheWholePath) {
    // Three names (the host allows 255 bytes for one) making 259 units with separators.
    const std::u16string fits = u"\\" + std::u16string(100, u'a') + u"\\" + std::u16string(100, u'b') +
                                u"\\" + std::u16string(56, u'c');
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_TRUE(store().PutFile(fits, "ok"));
    EXPECT_EQ(store().ReadAll(fits), "ok");

    // 260 units, one too many. Without its leading separator the same path is 259 as written and
    // 260 once the separator is counted. The single name of 256 makes a path of only 257, so there
    // the length of the name alone is refused.
    const std::u16string tooLong = fits + u"d";
    EXPECT_FALSE(store().PutFile(tooLong, "no"));
    EXPECT_EQ(store().HostPath(tooLong).error(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // Written without the leading separator it still needs one.
    EXPECT_EQ(store().HostPath(fits.substr(1) + u"d").error(),
              static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // One name longer than the host allows.
    EXPECT_EQ(store().HostPath(u"\\" + std::u16string(256, u'n')).error(),
              static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(ObjectStoreTest, AParentThatIsAFileIsNoPath) {
    ASSERT_TRUE(store().PutFile(u"\\plain.txt", "p"));
    EXPECT_EQ(store().HostPath(u"\\plain.txt\\child").error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(store().PutFile(u"\\plain.txt\\child", "c"));
    // Making the missing parent folders must not replace or empty the file that stands in the way.
    EXPECT_EQ(store().ReadAll(u"\\plain.txt"), "p");
}

TEST_F(ObjectStoreTest, AttributesPersistAcrossARestartAndDieWithTheFile) {
    ASSERT_TRUE(
        store().PutFile(u"\\Windows\\ctlpnl.exe", "rom", FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(store().PutFile(u"\\Secret\\notes.txt", "n"));
    // Set under another spelling than the one written, and read back below under a third, so the
    // attributes must belong to the file and not to the spelling.
    ASSERT_EQ(store().SetAttributes(u"\\secret\\NOTES.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              0u);
    ASSERT_EQ(store().SetAttributes(u"\\Secret", FILE_ATTRIBUTE_HIDDEN), 0u);

    // From here the values can only come from what was stored on disk.
    Open();
    EXPECT_EQ(AttributesOf(u"\\WINDOWS\\CTLPNL.EXE"), FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(AttributesOf(u"\\Secret\\Notes.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    // The directory bit was not in the call that set HIDDEN; the store adds it for a folder.
    // Windows, made only as a parent, has that bit alone.
    EXPECT_EQ(AttributesOf(u"\\secret"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(AttributesOf(u"\\Windows"), FILE_ATTRIBUTE_DIRECTORY);

    // A read-only file refuses deletion, so the bit has to be cleared first.
    ASSERT_EQ(store().SetAttributes(u"\\Secret\\notes.txt", FILE_ATTRIBUTE_NORMAL), 0u);
    ASSERT_EQ(store().Delete(u"\\Secret\\notes.txt"), 0u);
    ASSERT_TRUE(store().PutFile(u"\\Secret\\notes.txt", "again"));
    Open();
    EXPECT_EQ(AttributesOf(u"\\Secret\\notes.txt"), FILE_ATTRIBUTE_NORMAL) << "a new file starts afresh";
}

TEST_F(ObjectStoreTest, MovingAFolderCarriesTheAttributesOfWhatItHolds) {
    ASSERT_TRUE(store().PutFile(u"\\Old\\Deep\\file.txt", "f", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(store().Move(u"\\old", u"\\New"), 0u);
    Open();
    EXPECT_EQ(AttributesOf(u"\\new\\deep\\FILE.txt"), FILE_ATTRIBUTE_HIDDEN);
    // The error is path not found rather than file not found, because the parent folders have gone
    // as well.
    EXPECT_EQ(AttributesOf(u"\\Old\\Deep\\file.txt"), 0xDEAD0000u | ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(fs::exists(store().Root() / "New" / "Deep" / "file.txt"));
}

TEST_F(ObjectStoreTest, SetAttributesChangesOnlyWhatTheDeviceLetsIt) {
    ASSERT_TRUE(store().PutFile(u"\\t.tmp", "t", FILE_ATTRIBUTE_TEMPORARY));
    // The call succeeds, yet only SYSTEM is taken. The directory and ROM bits are dropped without
    // an error, and TEMPORARY stays although the call does not name it.
    ASSERT_EQ(store().SetAttributes(u"\\t.tmp",
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM),
              0u);
    EXPECT_EQ(AttributesOf(u"\\t.tmp"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY);
    EXPECT_EQ(store().SetAttributes(u"\\missing", FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(store().SetAttributes(u"\\", FILE_ATTRIBUTE_HIDDEN), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// canBeCleared says whether SetAttributes may lift the protection: true for read-only alone, false
// as soon as a ROM bit is present.
struct ProtectedCase {
    DWORD attributes;
    bool canBeCleared;
};
std::ostream& operator<<(std::ostream& out, const ProtectedCase& c) {
    return out << "attributes 0x" << std::hex << c.attributes;
}

class ProtectedFiles : public ObjectStoreTest, public ::testing::WithParamInterface<ProtectedCase> {};

TEST_P(ProtectedFiles, RefuseWritesAndDeletionButRead) {
    const ProtectedCase& c = GetParam();
    ASSERT_TRUE(store().PutFile(u"\\Windows\\locked.dll", "original", c.attributes));
    std::shared_ptr<ce::StoreFile> file;
    bool existed = false;
    // Each of these would open or replace a file that exists. OPEN_EXISTING and OPEN_ALWAYS are
    // refused for the write access alone, before anything is written.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(store().Open(u"\\windows\\LOCKED.dll", {GENERIC_WRITE, 0, disposition, 0}, &file, &existed),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED))
            << disposition;
    }
    EXPECT_EQ(store().Open(u"\\Windows\\locked.dll", {GENERIC_READ, 0, CREATE_ALWAYS, 0}, &file, &existed),
              static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << "CREATE_ALWAYS truncates even without write access";
    EXPECT_EQ(store().Delete(u"\\Windows\\locked.dll"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A plain source, so the refusal of the copy comes from the protected destination.
    ASSERT_TRUE(store().PutFile(u"\\other.dll", "other"));
    EXPECT_EQ(store().Copy(u"\\other.dll", u"\\Windows\\locked.dll", false),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Checked after all the attempts, since a call could report the error and still have truncated
    // the file.
    EXPECT_EQ(store().ReadAll(u"\\Windows\\locked.dll"), "original");

    ASSERT_EQ(store().Open(u"\\Windows\\locked.dll", {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0}, &file,
                           &existed),
              0u);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_EQ(file->Read(buffer, sizeof buffer, &read), 0u);
    // The string is built from the count returned, 8 here, and does not rely on a terminator in
    // the buffer.
    EXPECT_EQ(std::string(buffer, read), "original");
    // The file is closed first, so an open handle can't be what decides the deletion or the move
    // below.
    file.reset();

    const DWORD cleared = store().SetAttributes(u"\\Windows\\locked.dll", FILE_ATTRIBUTE_NORMAL);
    if (c.canBeCleared) {
        EXPECT_EQ(cleared, 0u);
        EXPECT_EQ(store().Delete(u"\\Windows\\locked.dll"), 0u);
    } else {
        EXPECT_EQ(cleared, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "ROM attributes are the image's";
        EXPECT_EQ(store().Move(u"\\Windows\\locked.dll", u"\\moved.dll"),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(store().Exists(u"\\Windows\\locked.dll"));
    }
}

// The last row shows that the ROM bit prevails: read-only could be cleared by itself, but not
// together with it.
INSTANTIATE_TEST_SUITE_P(Table, ProtectedFiles,
                         ::testing::Values(ProtectedCase{FILE_ATTRIBUTE_READONLY, true},
                                           ProtectedCase{FILE_ATTRIBUTE_INROM, false},
                                           ProtectedCase{FILE_ATTRIBUTE_ROMMODULE, false},
                                           ProtectedCase{FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_READONLY,
                                                         false}));

TEST_F(ObjectStoreTest, AForeignAttributeFileStopsTheStoreAndIsKept) {
    // The store must be closed before its database is swapped. The -wal and -shm files belong to
    // SQLite and go too, so that nothing of the old database is left beside the foreign file;
    // fs::remove does not mind if they are absent.
    store_.reset();
    fs::remove(top_ / "device" / "attributes.db");
    fs::remove(top_ / "device" / "attributes.db-wal");
    fs::remove(top_ / "device" / "attributes.db-shm");
    std::ofstream(top_ / "device" / "attributes.db") << "this is not a database, but somebody's file";
    // store_ is null after this, so the rest of the test looks at the host file only.
    EXPECT_THROW(Open(), ce::StoreError);
    EXPECT_EQ(HostFile(top_ / "device" / "attributes.db"), "this is not a database, but somebody's file");
}

TEST_F(ObjectStoreTest, RemoveTakesAFolderWithItsContents) {
    ASSERT_TRUE(store().PutFile(u"\\Tree\\a\\b.txt", "b", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(store().Remove(u"\\tree"));
    EXPECT_FALSE(store().Exists(u"\\Tree\\a\\b.txt"));
    // Nothing is left under that name, so a second removal reports false.
    EXPECT_FALSE(store().Remove(u"\\tree"));
    EXPECT_FALSE(store().Remove(u"\\")) << "the root stays";
    ASSERT_TRUE(store().PutFile(u"\\Tree\\a\\b.txt", "b"));
    // The file had been hidden before its folder was removed. NORMAL on the same path shows that
    // the attributes of nested files go with the folder and are not picked up by a new file.
    EXPECT_EQ(AttributesOf(u"\\Tree\\a\\b.txt"), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
