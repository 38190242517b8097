// The file API on a booted device: CreateFileW and the handle calls, paths, attributes,
// finding files, stream devices and the C runtime's stdio.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/filesys/object_store.h"
#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using ce::testing::DeviceTest;

// A device whose folder sits in a test folder of its own, so that nothing may appear beside it.
class FileApiTest : public DeviceTest {
protected:
    // mkdtemp writes the chosen suffix over the X characters in place, so the pattern has to be a
    // writable string, and top_ takes it only once the folder has been created.
    FileApiTest() {
        std::string pattern = (fs::temp_directory_path() / "file-api-XXXXXX").string();
        if (mkdtemp(pattern.data())) top_ = pattern;
    }
    // The error_code form of remove_all reports a failure through ec, so a folder that cannot be
    // removed does not throw out of the destructor.
    ~FileApiTest() override {
        std::error_code ec;
        fs::remove_all(top_, ec);
    }
    // The device folder lies one level below top_. A path that climbs out of the device therefore
    // lands in top_, where TopLevel can see it. This reads top_, so it gives a usable folder only
    // after the constructor has run.
    ce::DeviceConfig Config() override {
        ce::DeviceConfig config;
        config.folder = top_ / "device";
        return config;
    }

    ce::ObjectStore& store() { return device().Store(); }
    // The "<missing>" text keeps a file that cannot be read apart from one that exists and is
    // empty.
    std::string Content(const std::u16string& path) { return store().ReadAll(path).value_or("<missing>"); }
    // The share mode defaults to 0, which is exclusive. A test that holds two handles on one file
    // has to pass share flags for both opens.
    static HANDLE Open(const WCHAR* path, DWORD access, DWORD disposition, DWORD share = 0) {
        return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // True only if the call succeeds and reports the full length, so a short write counts as a
    // failure.
    static bool Write(HANDLE h, const std::string& bytes) {
        DWORD written = 0;
        return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
    // A failed read returns "<failed>", while a read at the end of the file succeeds and returns
    // an empty string. Callers rely on that difference and check the last error right after a
    // failure.
    static std::string Read(HANDLE h, DWORD size) {
        std::string buffer(size, '\0');
        DWORD read = 0;
        if (!ReadFile(h, buffer.data(), size, &read, nullptr)) return "<failed>";
        buffer.resize(read);
        return buffer;
    }
    // A sorted set, because directory iteration has no fixed order and two snapshots are compared
    // for equality.
    std::set<std::string> TopLevel() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(top_)) names.insert(entry.path().filename().string());
        return names;
    }

    // The host folder that holds the device folder and, in a passing test, nothing else that the
    // device made.
    fs::path top_;
};

// --- CreateFileW --------------------------------------------------------------------------

struct DispositionCase {
    DWORD disposition;
    bool exists;
    bool opens;
    // Expected after success as well as after failure: CREATE_ALWAYS and OPEN_ALWAYS open an
    // existing file and still report ERROR_ALREADY_EXISTS.
    DWORD lastError;
    const char* contentAfter;  // null: the file does not exist afterwards
};
// GoogleTest uses this operator to print the parameter, so a failing row names its disposition and
// starting state instead of showing raw bytes.
std::ostream& operator<<(std::ostream& out, const DispositionCase& c) {
    return out << "disposition " << c.disposition
               << (c.exists ? " on an existing file" : " on a missing file");
}

// FileApiTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class Dispositions : public FileApiTest, public ::testing::WithParamInterface<DispositionCase> {};

// Each row starts from a file holding "old" or from an empty folder, opens the file under a
// differently cased name, and then looks at the result, the last error and what the store holds.
TEST_P(Dispositions, OpenCreateOrTruncateAsDocumented) {
    const DispositionCase& c = GetParam();
    if (c.exists) {
        ASSERT_TRUE(store().PutFile(u"\\Data\\file.txt", "old"));
    } else {
        // The parent folder is made even when the file is to be missing. Without it the open would
        // fail over the path, and the rows expecting ERROR_FILE_NOT_FOUND would not test the file.
        ASSERT_EQ(store().MakeFolder(u"\\Data"), 0u);
    }
    // A value that no row expects. The ERROR_SUCCESS rows pass only if a successful open sets the
    // last error itself and does not leave the old one standing.
    SetLastError(0xBAD);
    HANDLE h = Open(TEXT("\\data\\FILE.txt"), GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_LAST_ERROR(c.lastError);
    if (h != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(CloseHandle(h));
    }
    // A null pointer means the file must not exist, which differs from "", an existing file
    // without content.
    if (c.contentAfter) {
        EXPECT_EQ(Content(u"\\Data\\file.txt"), c.contentAfter);
    } else {
        EXPECT_FALSE(store().Exists(u"\\Data\\file.txt"));
    }
}

// CREATE_ALWAYS and OPEN_ALWAYS give the same result and error on an existing file; only the
// content tells them apart, "" against "old". The dispositions 0 and 6 lie just outside the valid
// range of 1 to 5 and must neither change an existing file nor create a missing one.
INSTANTIATE_TEST_SUITE_P(
    Table, Dispositions,
    ::testing::Values(DispositionCase{CREATE_NEW, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
                      DispositionCase{CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
                      DispositionCase{OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
                      DispositionCase{OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
                      DispositionCase{OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
                      DispositionCase{TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
                      DispositionCase{TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
                      DispositionCase{0, true, false, ERROR_INVALID_PARAMETER, "old"},
                      DispositionCase{6, false, false, ERROR_INVALID_PARAMETER, nullptr}));

// Folders, the root included, cannot be opened as files. CREATE_ALWAYS makes the last part of a
// path only, so a missing parent is an error and must not appear as a side effect.
TEST_F(FileApiTest, CreateFileRefusesFoldersAndMissingParents) {
    ASSERT_TRUE(CreateDirectoryW(TEXT("\\Folder"), nullptr));
    EXPECT_EQ(Open(TEXT("\\Folder"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(TEXT("\\"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(TEXT("\\Nowhere\\file.txt"), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(store().Exists(u"\\Nowhere"));
    EXPECT_EQ(Open(nullptr, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
}

// Truncating changes the file, so asking for it with read access alone is a parameter error, and
// the content has to survive the refusal.
TEST_F(FileApiTest, TruncateExistingNeedsWriteAccess) {
    ASSERT_TRUE(store().PutFile(u"\\keep.txt", "keep"));
    EXPECT_EQ(Open(TEXT("\\keep.txt"), GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Content(u"\\keep.txt"), "keep");
}

// Every bad path goes through six entry points, and the five Win32 calls must agree on the error.
// Climbing above the root is denied, a drive letter or a forbidden character is an invalid name,
// and a network path is not found.
TEST_F(FileApiTest, EscapingPathsFailAtTheApiAndLeaveNothingBesideTheDevice) {
    // Taken before the first attempt, so that the comparison at the end shows anything created
    // beside the device folder.
    const auto before = TopLevel();
    const struct {
        const WCHAR* path;
        DWORD error;
    } cases[] = {
        {TEXT("\\..\\escape.txt"), ERROR_ACCESS_DENIED},
        {TEXT("..\\..\\escape.txt"), ERROR_ACCESS_DENIED},
        {TEXT("/Windows/../../escape.txt"), ERROR_ACCESS_DENIED},
        {TEXT("C:\\escape.txt"), ERROR_INVALID_NAME},
        {TEXT("\\\\host\\share\\escape.txt"), ERROR_PATH_NOT_FOUND},
        {TEXT("\\bad|name.txt"), ERROR_INVALID_NAME},
    };
    // The move and copy attempts need a source that exists; otherwise their errors could come from
    // the source instead of the target path. The source stays usable for the next case because
    // each move has to fail.
    ASSERT_TRUE(store().PutFile(u"\\inside.txt", "inside"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(c.path).size());
        EXPECT_EQ(Open(c.path, GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_LAST_ERROR(c.error);
        EXPECT_FALSE(CreateDirectoryW(c.path, nullptr));
        EXPECT_LAST_ERROR(c.error);
        EXPECT_FALSE(MoveFileW(TEXT("\\inside.txt"), c.path));
        EXPECT_LAST_ERROR(c.error);
        EXPECT_FALSE(CopyFileW(TEXT("\\inside.txt"), c.path, FALSE));
        EXPECT_LAST_ERROR(c.error);
        EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
        EXPECT_LAST_ERROR(c.error);
        // The stdio call reports through errno, and here only a non-zero value is required, not a
        // particular one.
        errno = 0;
        EXPECT_EQ(_wfopen(c.path, TEXT("w")), nullptr);
        EXPECT_NE(errno, 0);
    }
    EXPECT_EQ(TopLevel(), before);
    // An escaping path could go wrong in two ways: the file could land beside the device folder,
    // or the climb could be cut off at the root and the file land inside it. Both places are
    // checked.
    EXPECT_FALSE(fs::exists(top_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(top_ / "device" / "escape.txt"));
    EXPECT_EQ(Content(u"\\inside.txt"), "inside");
}

// The longest path is 259 units, which with the terminator fills a MAX_PATH of 260. The folder
// takes 1 + 120 = 121, the separator 1 and the name 259 - 121 - 1 = 137. Splitting the length over
// two parts keeps each name within the 255 bytes that common host file systems allow.
TEST_F(FileApiTest, MaxPathEdge) {
    const std::u16string folder = u"\\" + std::u16string(120, u'f');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::u16string fits = folder + u"\\" + std::u16string(259 - folder.size() - 1, u'n');
    ASSERT_EQ(fits.size(), 259u);
    HANDLE h = Open(fits.c_str(), GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    const std::u16string tooLong = fits + u"x";
    EXPECT_EQ(Open(tooLong.c_str(), GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_FILENAME_EXCED_RANGE);
}

// --- Reading, writing and the file pointer ------------------------------------------------

TEST_F(FileApiTest, FilePointerAndSize) {
    // One handle is used throughout, so each step starts where the last one left the pointer;
    // inserting or reordering a read, write or seek changes the numbers that follow.
    HANDLE h = Open(TEXT("\\pointer.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Write(h, "hello world"));
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
    EXPECT_EQ(Read(h, 4), "") << "at the end a read gives nothing and succeeds";

    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(Read(h, 5), "hello");
    // From 5, one step forward skips the space and lands on 6. The read then asks for 100 bytes
    // and gets the 5 that are left.
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 6u);
    EXPECT_EQ(Read(h, 100), "world");
    // Five back from the end at 11 is 6 again, and reading 3 bytes leaves the pointer at 9.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(Read(h, 3), "wor");

    // 9 - 20 would be -11, before the start of the file, so the move fails and the next query must
    // still give 9.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_LAST_ERROR(ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 9u) << "a failed move leaves the pointer";
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);

    // Past the end, a write fills the gap with zeros.
    EXPECT_EQ(SetFilePointer(h, 14, nullptr, FILE_BEGIN), 14u);
    // Moving the pointer past the end does not make the file longer. Only the one-byte write at 14
    // does, giving size 15 with zeros at 11 to 13.
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    ASSERT_TRUE(Write(h, "!"));
    // The non-zero start value shows that GetFileSize really writes the high half.
    DWORD high = 0xFFFF;
    EXPECT_EQ(GetFileSize(h, &high), 15u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(Content(u"\\pointer.bin"), std::string("hello world\0\0\0!", 15));

    // With a pointer for the high half, the distance is a 64-bit number split in two, and the high
    // half of the new position is written back through the same variable.
    LONG distanceHigh = 0;
    EXPECT_EQ(SetFilePointer(h, 5, &distanceHigh, FILE_BEGIN), 5u);
    EXPECT_EQ(distanceHigh, 0);
    // SetEndOfFile cuts at the current pointer, which the move just above placed at 5.
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(Content(u"\\pointer.bin"), "hello");

    // After the close, the same handle value must be refused by each call. The ReadFile below
    // passes a null buffer and no size, and the error still has to be about the handle.
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE) << "a closed handle";
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, nullptr, 0, nullptr, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
}

// Access is fixed when a handle is opened: a reader can neither write nor cut the file, and a
// writer cannot read. Both opens share reading and writing, because otherwise the second would be
// refused while the first is held.
TEST_F(FileApiTest, HandlesOnlyDoWhatTheyWereOpenedFor) {
    ASSERT_TRUE(store().PutFile(u"\\rw.txt", "content"));
    HANDLE reader = Open(TEXT("\\rw.txt"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Write(reader, "x"));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);

    HANDLE writer = Open(TEXT("\\rw.txt"), GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Read(writer, 3), "<failed>");
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    // The writer's own pointer is still at 0, so it replaces the first three bytes of "content".
    // The reader's refused write did not move its pointer either, so it reads the whole changed
    // text from the start.
    ASSERT_TRUE(Write(writer, "CON"));
    EXPECT_EQ(Read(reader, 7), "CONtent") << "two handles, one file, separate pointers";
    CloseHandle(reader);
    CloseHandle(writer);
}

// The first part holds a handle that shares nothing, and opening, deleting, moving and the stdio
// open are all refused until it closes. The second part holds two handles that share reading only.
TEST_F(FileApiTest, ShareModesAreEnforcedUntilTheHandleCloses) {
    ASSERT_TRUE(store().PutFile(u"\\shared.txt", "s"));
    HANDLE exclusive = Open(TEXT("\\shared.txt"), GENERIC_READ, OPEN_EXISTING, 0);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    // The name differs in case from the one already open, so the sharing check has to recognise
    // the file itself and not the spelling of its path.
    EXPECT_EQ(Open(TEXT("\\SHARED.TXT"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileW(TEXT("\\shared.txt")));
    EXPECT_LAST_ERROR(ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(TEXT("\\shared.txt"), TEXT("\\moved.txt")));
    EXPECT_LAST_ERROR(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(_wfopen(TEXT("\\shared.txt"), TEXT("r")), nullptr);
    ASSERT_TRUE(CloseHandle(exclusive));

    HANDLE readers = Open(TEXT("\\shared.txt"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(readers, INVALID_HANDLE_VALUE);
    HANDLE second = Open(TEXT("\\shared.txt"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // Sharing works both ways: this open allows other readers, but the two handles already there
    // do not allow a writer.
    EXPECT_EQ(Open(TEXT("\\shared.txt"), GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ),
              INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Open(TEXT("\\shared.txt"), GENERIC_READ, CREATE_ALWAYS, 0), INVALID_HANDLE_VALUE)
        << "an open that does not share reading with the readers";
    EXPECT_EQ(Content(u"\\shared.txt"), "s") << "a refused CREATE_ALWAYS truncates nothing";
    // Both readers have to be closed before the delete can succeed, since a single open handle
    // would still block it.
    CloseHandle(readers);
    CloseHandle(second);
    EXPECT_TRUE(DeleteFileW(TEXT("\\shared.txt")));
}

// --- Paths --------------------------------------------------------------------------------

TEST_F(FileApiTest, DeleteMoveAndCopy) {
    // The steps build on each other: a.txt is renamed, then moved into \Sub, where it serves as
    // the target of the copies from b.txt.
    ASSERT_TRUE(store().PutFile(u"\\a.txt", "A"));
    ASSERT_TRUE(store().PutFile(u"\\b.txt", "B"));
    // The target is spelled in another case but is the existing b.txt, so the move must not
    // replace it.
    EXPECT_FALSE(MoveFileW(TEXT("\\a.txt"), TEXT("\\B.TXT")));
    EXPECT_LAST_ERROR(ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileW(TEXT("\\none.txt"), TEXT("\\c.txt")));
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(TEXT("\\a.txt"), TEXT("\\nodir\\c.txt")));
    EXPECT_LAST_ERROR(ERROR_PATH_NOT_FOUND);

    ASSERT_TRUE(MoveFileW(TEXT("\\a.txt"), TEXT("\\A.TXT"))) << "a change of case renames in place";
    // The host folder is examined directly because device lookups ignore case and could not show
    // the new spelling. The second check needs a host file system that tells upper from lower
    // case.
    EXPECT_TRUE(fs::exists(store().Root() / "A.TXT"));
    EXPECT_FALSE(fs::exists(store().Root() / "a.txt"));
    ASSERT_TRUE(CreateDirectoryW(TEXT("\\Sub"), nullptr));
    ASSERT_TRUE(MoveFileW(TEXT("\\a.txt"), TEXT("\\sub\\Moved.txt")));
    EXPECT_EQ(Content(u"\\Sub\\moved.txt"), "A");
    // A folder cannot be moved into itself.
    EXPECT_FALSE(MoveFileW(TEXT("\\Sub"), TEXT("\\Sub\\Inner")));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);

    // TRUE as the last argument means that an existing target makes the copy fail. The same copy
    // with FALSE below replaces the content "A" with "B".
    EXPECT_FALSE(CopyFileW(TEXT("\\b.txt"), TEXT("\\Sub\\moved.txt"), TRUE));
    EXPECT_LAST_ERROR(ERROR_FILE_EXISTS);
    EXPECT_EQ(Content(u"\\Sub\\moved.txt"), "A");
    ASSERT_TRUE(CopyFileW(TEXT("\\b.txt"), TEXT("\\Sub\\moved.txt"), FALSE));
    EXPECT_EQ(Content(u"\\Sub\\moved.txt"), "B");
    ASSERT_TRUE(SetFileAttributesW(TEXT("\\b.txt"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CopyFileW(TEXT("\\b.txt"), TEXT("\\copy.txt"), TRUE));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\copy.txt")), FILE_ATTRIBUTE_HIDDEN) << "a copy keeps the attributes";
    // Source and target are the same file under two spellings. The copy has to be refused before
    // the target is emptied, or the content would be lost.
    EXPECT_FALSE(CopyFileW(TEXT("\\b.txt"), TEXT("\\B.txt"), FALSE));
    EXPECT_LAST_ERROR(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Content(u"\\b.txt"), "B");

    EXPECT_TRUE(DeleteFileW(TEXT("\\COPY.txt")));
    EXPECT_FALSE(store().Exists(u"\\copy.txt"));
    // The same kind of delete gives two errors: the file is not found when its folder exists, and
    // the path is not found when the folder is missing too.
    EXPECT_FALSE(DeleteFileW(TEXT("\\copy.txt")));
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(TEXT("\\gone\\copy.txt")));
    EXPECT_LAST_ERROR(ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(TEXT("\\Sub")));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
}

// The folder goes through its whole life: created, refused a second time under another case,
// refused removal while it holds note.txt, and removed once that file is deleted.
TEST_F(FileApiTest, Folders) {
    ASSERT_TRUE(CreateDirectoryW(TEXT("\\My Documents"), nullptr));
    EXPECT_FALSE(CreateDirectoryW(TEXT("\\my documents"), nullptr));
    EXPECT_LAST_ERROR(ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(TEXT("\\a\\b"), nullptr)) << "one level at a time";
    EXPECT_LAST_ERROR(ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(store().PutFile(u"\\My Documents\\note.txt", "n"));

    EXPECT_FALSE(RemoveDirectoryW(TEXT("\\My Documents")));
    EXPECT_LAST_ERROR(ERROR_DIR_NOT_EMPTY);
    // Naming a file where a folder is expected has its own error, different from a name that does
    // not exist.
    EXPECT_FALSE(RemoveDirectoryW(TEXT("\\My Documents\\note.txt")));
    EXPECT_LAST_ERROR(ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryW(TEXT("\\Nothing")));
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectoryW(TEXT("\\")));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    ASSERT_TRUE(DeleteFileW(TEXT("\\My Documents\\note.txt")));
    EXPECT_TRUE(RemoveDirectoryW(TEXT("\\MY DOCUMENTS")));
    EXPECT_FALSE(fs::exists(store().Root() / "My Documents"));
}

TEST_F(FileApiTest, AttributesThroughTheApi) {
    ASSERT_TRUE(store().PutFile(u"\\plain.txt", "p"));
    // FILE_ATTRIBUTE_NORMAL stands for a file with no other attribute set; a folder reports the
    // directory bit instead.
    EXPECT_EQ(GetFileAttributesW(TEXT("\\plain.txt")), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(TEXT("\\")), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(TEXT("\\missing.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(TEXT("\\missing\\x.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_LAST_ERROR(ERROR_PATH_NOT_FOUND);

    // Read-only blocks both opening for writing and deleting. Setting FILE_ATTRIBUTE_NORMAL
    // further down clears the bits, and only after that does the delete go through.
    ASSERT_TRUE(SetFileAttributesW(TEXT("\\PLAIN.TXT"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\plain.txt")), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Open(TEXT("\\plain.txt"), GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(TEXT("\\plain.txt")));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(TEXT("\\plain.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(TEXT("\\plain.txt")));

    // A new file takes the attributes it was created with; ROM is not the creator's to give.
    HANDLE h = CreateFileW(TEXT("\\made.txt"), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_INROM, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Hidden does not limit the handle, so writing works. The ROM bit asked for at creation is
    // dropped without an error, and only the hidden bit remains.
    EXPECT_TRUE(Write(h, "written while hidden"));
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(TEXT("\\made.txt")), FILE_ATTRIBUTE_HIDDEN);

    // The ROM bits are put on through the store, since the API does not hand them out. For such a
    // file, changing its attributes and deleting it are both denied.
    ASSERT_TRUE(
        store().PutFile(u"\\Windows\\shell.exe", "rom", FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE));
    EXPECT_FALSE(SetFileAttributesW(TEXT("\\Windows\\shell.exe"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(TEXT("\\Windows\\shell.exe")));
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    // A copy normally keeps its source's attributes, but both ROM bits are left off here, and with
    // nothing else set the result is FILE_ATTRIBUTE_NORMAL.
    ASSERT_TRUE(CopyFileW(TEXT("\\Windows\\shell.exe"), TEXT("\\shell-copy.exe"), TRUE));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\shell-copy.exe")), FILE_ATTRIBUTE_NORMAL) << "a copy is not in ROM";
}

// Config names the same host folder again, so the restarted device finds the file there. The
// attributes have to come back with it, even when asked for under another case.
TEST_F(FileApiTest, AttributesSurviveAReboot) {
    ASSERT_TRUE(store().PutFile(u"\\Windows\\system.dat", "s"));
    ASSERT_TRUE(
        SetFileAttributesW(TEXT("\\Windows\\system.dat"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
    Reboot(Config());
    EXPECT_EQ(GetFileAttributesW(TEXT("\\WINDOWS\\SYSTEM.DAT")),
              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
}

// --- Finding files ------------------------------------------------------------------------

std::vector<std::u16string> FindAll(const WCHAR* pattern, DWORD* firstError = nullptr) {
    // Runs a whole search and returns the names in the order found. firstError is written only
    // when the search cannot start; an empty list with an error is how callers see a pattern that
    // matches nothing.
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (firstError) *firstError = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled data with the first match, so the name is stored before
    // the next one is asked for.
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(h, &data));
    // The end of the list must be reported as such, and this has to be checked before FindClose,
    // which could change the last error.
    EXPECT_LAST_ERROR(ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

using Names = std::vector<std::u16string>;

// The files are created out of order, yet the results must come sorted without regard to case:
// A.txt, ab.TXT, b.txt, with Data between c.log and readme.
TEST_F(FileApiTest, FindMatchesWildcardsWithoutCaseInAStableOrder) {
    for (const char16_t* path :
         {u"\\Dir\\b.txt", u"\\Dir\\A.txt", u"\\Dir\\c.log", u"\\Dir\\readme", u"\\Dir\\ab.TXT"})
        ASSERT_TRUE(store().PutFile(path, "x"));
    // CreateDirectoryW makes one level only, so it relies on the files put above having brought
    // \Dir into being.
    ASSERT_TRUE(CreateDirectoryW(TEXT("\\Dir\\Data"), nullptr));

    EXPECT_EQ(FindAll(TEXT("\\Dir\\*")),
              (Names{u"A.txt", u"ab.TXT", u"b.txt", u"c.log", u"Data", u"readme"}));
    // The pattern *.* also finds names without a dot, such as Data and readme, and readme.*
    // further down finds readme for the same reason.
    EXPECT_EQ(FindAll(TEXT("\\dir\\*.*")),
              (Names{u"A.txt", u"ab.TXT", u"b.txt", u"c.log", u"Data", u"readme"}));
    EXPECT_EQ(FindAll(TEXT("\\Dir\\*.txt")), (Names{u"A.txt", u"ab.TXT", u"b.txt"}));
    // A question mark stands for one character, so ab.TXT is left out although its extension
    // matches.
    EXPECT_EQ(FindAll(TEXT("/DIR/?.TXT")), (Names{u"A.txt", u"b.txt"}));
    EXPECT_EQ(FindAll(TEXT("\\Dir\\READ*")), (Names{u"readme"}));
    EXPECT_EQ(FindAll(TEXT("\\Dir\\readme.*")), (Names{u"readme"}));
    EXPECT_EQ(FindAll(TEXT("\\Dir\\*a*")), (Names{u"A.txt", u"ab.TXT", u"Data", u"readme"}));
    EXPECT_EQ(FindAll(TEXT("\\Dir\\B.TXT")), (Names{u"b.txt"})) << "a plain name finds the entry";
    // A path without a leading separator is taken from the root, as the device has no current
    // folder in these tests.
    EXPECT_EQ(FindAll(TEXT("Dir\\*.log")), (Names{u"c.log"}));

    // One variable serves all the failing searches, since each of them overwrites it. No match in
    // an existing folder is file not found; a missing folder, or a file used as a folder, is path
    // not found.
    DWORD error = 0;
    EXPECT_TRUE(FindAll(TEXT("\\Dir\\*.exe"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(TEXT("\\Dir\\."), &error).empty()) << "no . or .. entries on the device";
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(TEXT("\\Nowhere\\*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(FindAll(TEXT("\\Dir\\b.txt\\*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(FindAll(TEXT("\\..\\*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(FindAll(TEXT("\\Dir\\a|*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_NAME));
}

// The hidden file must be listed like any other and comes before Sub in the sorted order. The size
// arrives split into a low and a high half, so 1234 bytes leave the high half at 0.
TEST_F(FileApiTest, FindReportsAttributesAndSizes) {
    ASSERT_TRUE(store().PutFile(u"\\f\\big.bin", std::string(1234, 'b'), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CreateDirectoryW(TEXT("\\f\\Sub"), nullptr));
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(TEXT("\\f\\*"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"big.bin");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(data.nFileSizeLow, 1234u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    ASSERT_TRUE(FindNextFileW(h, &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"Sub");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_LAST_ERROR(ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    // Once closed, the search handle is refused by both FindNextFileW and a second FindClose.
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(h));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);

    HANDLE file = Open(TEXT("\\f\\big.bin"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(file)) << "a file handle is not a search";
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(file));
}

// Every attribute bit the store keeps reaches the search record unchanged, for files and
// folders alike, and the two catch-all patterns find the same entries, at the top level too.
struct FindAttributeCase {
    const char16_t* name;
    bool folder;
    // A value of 0 means no attributes are given, and for a folder the set call is then skipped.
    DWORD given;     // for a file the attributes it is put with, for a folder what is set on it
    DWORD reported;  // dwFileAttributes in the search record
};

// The whole table is created twice, first in \Tbl and then in the root, and each place is searched
// with both patterns. A file given no attributes reports FILE_ATTRIBUTE_NORMAL, and a folder
// reports the directory bit in addition to what was set.
TEST_F(FileApiTest, FindReportsEveryAttributeBitOfFilesAndFolders) {
    const FindAttributeCase cases[] = {
        {u"a-normal.txt", false, 0, FILE_ATTRIBUTE_NORMAL},
        {u"b-readonly.txt", false, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
        {u"c-hidden.exe", false, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {u"d-system.dll", false, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM},
        {u"e-archive", false, FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
        {u"f-rom.cpl", false, FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE,
         FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE},
        {u"g-all.exe", false,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_INROM,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_INROM},
        {u"h-folder", true, 0, FILE_ATTRIBUTE_DIRECTORY},
        {u"i-hidden.cpl", true, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {u"j-system", true, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM},
        {u"k-readonly", true, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {u"Backup.exe", true, 0, FILE_ATTRIBUTE_DIRECTORY},
    };
    // \Tbl is not created explicitly. The first row is a file, and putting it in the store makes
    // the folder; a folder row in first place would fail, because CreateDirectoryW does not make
    // parents.
    for (const std::u16string top : {u"\\Tbl\\", u"\\"}) {
        SCOPED_TRACE(std::string(top.begin(), top.end()));
        for (const auto& c : cases) {
            const std::u16string path = top + c.name;
            if (c.folder) {
                ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
                if (c.given) {
                    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.given));
                }
            } else {
                ASSERT_TRUE(store().PutFile(path, "x", c.given));
            }
        }
        for (const std::u16string& pattern : {top + u"*", top + u"*.*"}) {
            std::vector<std::pair<std::u16string, DWORD>> found;
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileW(pattern.c_str(), &data);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            do found.emplace_back(data.cFileName, data.dwFileAttributes);
            while (FindNextFileW(h, &data));
            EXPECT_TRUE(FindClose(h));
            // Rows are looked up by name, so neither their order in the table nor extra entries in
            // the root matter.
            for (const auto& c : cases) {
                const auto it = std::find_if(found.begin(), found.end(),
                                             [&](const auto& f) { return f.first == c.name; });
                ASSERT_NE(it, found.end()) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
                EXPECT_EQ(it->second, c.reported)
                    << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
            }
            // The count is compared only for \Tbl, because the root also holds other entries, \Tbl
            // itself among them.
            if (top != u"\\") {
                EXPECT_EQ(found.size(), std::size(cases)) << "nothing else in the folder";
            }
        }
    }
}

// --- Stream devices -----------------------------------------------------------------------

// A driver that answers one control code by echoing its input reversed.
class EchoDevice : public ce::StreamDevice {
public:
    // Only IoControl is overridden, so other operations fall to the base class; the test below
    // uses that to see a write refused.
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* returned) override {
        // The output must be at least as long as the input, since the loop writes one byte for
        // each byte read. A refused call sets the last error and leaves the returned count alone.
        if (code != 0x1234 || outSize < inSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const auto* bytes = static_cast<const char*>(in);
        // For "abc" the first output byte is bytes[3 - 1 - 0], the 'c', and the result is "cba".
        for (DWORD i = 0; i < inSize; ++i) static_cast<char*>(out)[i] = bytes[inSize - 1 - i];
        *returned = inSize;
        return TRUE;
    }
};

// The same name is tried before and after a driver is registered, then the open device and a plain
// file are given to DeviceIoControl, and finally the root is listed to see that no device name
// turned into a file.
TEST_F(FileApiTest, StreamDeviceNamesOpenDriversNotFiles) {
    EXPECT_EQ(Open(TEXT("BHI0:"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    // OPEN_ALWAYS would create a missing file, so this shows that a device name without a driver
    // is not treated as a file name.
    EXPECT_EQ(Open(TEXT("COM1:"), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);

    // Records the index of each open that reaches the driver. The opener captures it by reference,
    // so it has to outlive the opens below.
    std::vector<unsigned> opened;
    store().StreamDevices().Register(
        u"bhi", [&](unsigned index, DWORD, DWORD, DWORD, DWORD* error) -> std::shared_ptr<ce::StreamDevice> {
            opened.push_back(index);
            // Only index 1 exists. For any other the opener returns null, and the error it stores
            // becomes the last error of the CreateFileW call.
            if (index != 1) {
                *error = ERROR_FILE_NOT_FOUND;
                return nullptr;
            }
            return std::make_shared<EchoDevice>();
        });
    EXPECT_EQ(Open(TEXT("BHI0:"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    HANDLE device = Open(TEXT("bhi1:"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    // The BHI0: attempt made before registration is absent, and the lower-case "bhi1:" reached the
    // same driver.
    EXPECT_EQ(opened, (std::vector<unsigned>{0, 1}));

    char out[8] = {};
    DWORD returned = 0;
    // The input parameter of DeviceIoControl is not const, hence the cast; EchoDevice only reads
    // from it.
    ASSERT_TRUE(
        DeviceIoControl(device, 0x1234, const_cast<char*>("abc"), 3, out, sizeof out, &returned, nullptr));
    EXPECT_EQ(std::string(out, returned), "cba");
    EXPECT_FALSE(DeviceIoControl(device, 0x9999, nullptr, 0, out, sizeof out, &returned, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Write(device, "x")) << "this driver has no write";
    EXPECT_LAST_ERROR(ERROR_INVALID_FUNCTION);
    EXPECT_TRUE(CloseHandle(device));
    EXPECT_FALSE(DeviceIoControl(device, 0x1234, nullptr, 0, out, sizeof out, &returned, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);

    ASSERT_TRUE(store().PutFile(u"\\plain.txt", "p"));
    HANDLE file = Open(TEXT("\\plain.txt"), GENERIC_READ, OPEN_EXISTING);
    // A file handle is valid in itself but has no driver behind it, so the call is refused with
    // the error for a wrong handle.
    EXPECT_FALSE(DeviceIoControl(file, 0x1234, nullptr, 0, out, sizeof out, &returned, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    CloseHandle(file);

    std::vector<ce::StoreEntry> entries;
    ASSERT_EQ(store().List(u"\\", &entries), 0u);
    std::vector<std::u16string> names;
    for (const auto& e : entries)
        if (e.name != u"Windows") names.push_back(e.name);  // the system's own folder
    EXPECT_EQ(names, std::vector<std::u16string>{u"plain.txt"}) << "no device name became a file";
    // The driver's index is a single digit. With two digits the name is read as a path, where the
    // colon is not allowed.
    EXPECT_EQ(Open(TEXT("BHI10:"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE) << "not a device name";
    EXPECT_LAST_ERROR(ERROR_INVALID_NAME);
}

// --- Faults -------------------------------------------------------------------------------

TEST_F(FileApiTest, AnArmedFileOpenFaultFailsTheNextOpens) {
    // Two failures are armed and both ways of opening use them up: the first goes to CreateFileW,
    // the second to _wfopen. Neither may leave a file behind, and the third open works again.
    device().Faults().FailNext(ce::fault::kFileOpen, 2);
    EXPECT_EQ(Open(TEXT("\\fault.txt"), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_ACCESS_DENIED);
    EXPECT_EQ(_wfopen(TEXT("\\fault.txt"), TEXT("w")), nullptr);
    EXPECT_FALSE(store().Exists(u"\\fault.txt"));
    HANDLE h = Open(TEXT("\\fault.txt"), GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// --- C runtime stdio ----------------------------------------------------------------------

TEST_F(FileApiTest, AppendingTextAddsCrLfLines) {
    // The second pass reopens the file, so its lines must follow those of the first instead of
    // replacing them.
    for (int run = 1; run <= 2; ++run) {
        FILE* log = _wfopen(TEXT("\\tarnbit.txt"), TEXT("at"));
        ASSERT_NE(log, nullptr);
        // "run 1: " is 7 characters, "started" 7 and the line feed 1, which makes 15. The CR added
        // on the way to the file is not counted.
        EXPECT_EQ(fwprintf(log, TEXT("run %d: %s\n"), run, TEXT("started")), 15);
        EXPECT_GE(fputws(TEXT("second line\n"), log), 0);
        ASSERT_EQ(std::fclose(log), 0);
    }
    EXPECT_EQ(Content(u"\\tarnbit.txt"),
              "run 1: started\r\nsecond line\r\nrun 2: started\r\nsecond line\r\n");
}

// In a+ mode reading follows the file position but writing goes to the end. The text also comes
// back with a plain line feed although the file holds CR LF.
TEST_F(FileApiTest, AppendWritesAtTheEndEvenAfterASeek) {
    ASSERT_TRUE(store().PutFile(u"\\log.txt", "first\r\n"));
    FILE* f = _wfopen(TEXT("\\log.txt"), TEXT("a+"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    WCHAR line[16];
    ASSERT_NE(fgetws(line, 16, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"first\n");
    // C requires a seek between reading and writing on one stream. Going to the start also makes
    // the point of the test, as the new line must still land after "first".
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    fputws(TEXT("next\n"), f);
    std::fclose(f);
    EXPECT_EQ(Content(u"\\log.txt"), "first\r\nnext\r\n");
}

TEST_F(FileApiTest, OpenModes) {
    errno = 0;
    EXPECT_EQ(_wfopen(TEXT("\\missing.txt"), TEXT("r")), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(store().Exists(u"\\missing.txt"));
    EXPECT_EQ(_wfopen(TEXT("\\missing.txt"), TEXT("r+")), nullptr);

    // Each of these modes is malformed: empty, an unknown or misplaced letter, a repeated plus, or
    // both b and t. They must be refused before the file is touched, so \m.txt may not appear.
    for (const WCHAR* bad : {TEXT(""), TEXT("x"), TEXT("rw"), TEXT("r++"), TEXT("wbt"), TEXT("+r")}) {
        errno = 0;
        EXPECT_EQ(_wfopen(TEXT("\\m.txt"), bad), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_FALSE(store().Exists(u"\\m.txt"));

    ASSERT_TRUE(store().PutFile(u"\\m.txt", "old contents"));
    FILE* f = _wfopen(TEXT("\\m.txt"), TEXT("w"));
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(Content(u"\\m.txt"), "") << "w truncates";

    ASSERT_TRUE(store().PutFile(u"\\m.txt", "abcdef"));
    // The b switches translation off, and r+ keeps the existing content.
    f = _wfopen(TEXT("\\M.TXT"), TEXT("r+b"));
    ASSERT_NE(f, nullptr);
    char two[3] = {};
    ASSERT_EQ(std::fread(two, 1, 2, f), 2u);
    EXPECT_STREQ(two, "ab");
    // Moving by 0 keeps the position at 2 but is still needed, because C does not allow a write
    // directly after a read on the same stream.
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
    // The three bytes replace c, d and e, so "abcdef" becomes "abXY", a bare line feed and the
    // untouched "f".
    std::fputs("XY\n", f);
    std::fclose(f);
    EXPECT_EQ(Content(u"\\m.txt"), "abXY\nf") << "r+ writes in place; b writes LF as it is";

    f = _wfopen(TEXT("\\m.txt"), TEXT("w+"));
    ASSERT_NE(f, nullptr);
    fputws(TEXT("one\ntwo"), f);
    // Rewinding writes out the pending text and lets the stream change from writing to reading.
    std::rewind(f);
    WCHAR line[8];
    // fgetws keeps the line feed it stops at. The last line has none and ends at the end of the
    // file, and only the read after that returns null.
    ASSERT_NE(fgetws(line, 8, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"one\n");
    ASSERT_NE(fgetws(line, 8, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"two");
    EXPECT_EQ(fgetws(line, 8, f), nullptr);
    std::fclose(f);

    // Read-only is enforced for stdio as well: appending fails with EACCES while reading still
    // opens.
    ASSERT_TRUE(SetFileAttributesW(TEXT("\\m.txt"), FILE_ATTRIBUTE_READONLY));
    errno = 0;
    EXPECT_EQ(_wfopen(TEXT("\\m.txt"), TEXT("a")), nullptr);
    EXPECT_EQ(errno, EACCES);
    f = _wfopen(TEXT("\\m.txt"), TEXT("r"));
    EXPECT_NE(f, nullptr) << "reading a read-only file is fine";
    std::fclose(f);
}

TEST_F(FileApiTest, WideTextIsUtf8InTheFile) {
    FILE* f = _wfopen(TEXT("\\utf8.txt"), TEXT("w"));
    ASSERT_NE(f, nullptr);
    // In the device's wide format %s takes a WCHAR string and %S a narrow one.
    fwprintf(f, TEXT("%s|%c|%S\n"), TEXT("Grüße €"), WCHAR(0x263A), "narrow");
    fputws(u"\U0001F600\n", f);
    std::fclose(f);
    // The literal is split after \x9F because the following 'e' is a hex digit and would be taken
    // into the escape. The last line is one character outside the basic plane: two WCHAR units in
    // memory, four bytes in the file.
    EXPECT_EQ(Content(u"\\utf8.txt"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC|\xE2\x98\xBA|narrow\r\n\xF0\x9F\x98\x80\r\n");

    f = _wfopen(TEXT("\\utf8.txt"), TEXT("rt"));
    ASSERT_NE(f, nullptr);
    WCHAR line[32];
    ASSERT_NE(fgetws(line, 32, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"Grüße €|\u263A|narrow\n");
    // A pair of surrogates never splits across two reads.
    WCHAR small[2];
    // Two units leave room for one and the terminator, too little for the pair. The refused read
    // must not use up the character, as the next call still has to deliver it whole.
    EXPECT_EQ(fgetws(small, 2, f), nullptr) << "no room for the pair";
    WCHAR pair[3];
    ASSERT_NE(fgetws(pair, 3, f), nullptr);
    EXPECT_EQ(std::u16string(pair), u"\U0001F600");
    std::fclose(f);
}

// 0xE9 would start a three-byte UTF-8 sequence, but a CR follows, so the byte is taken by its own
// value as U+00E9.
TEST_F(FileApiTest, BytesThatAreNotUtf8ReadAsLatin1) {
    ASSERT_TRUE(store().PutFile(u"\\ansi.txt", "caf\xE9\r\n"));
    FILE* f = _wfopen(TEXT("\\ansi.txt"), TEXT("r"));
    ASSERT_NE(f, nullptr);
    WCHAR line[16];
    ASSERT_NE(fgetws(line, 16, f), nullptr);
    EXPECT_EQ(std::u16string(line), u"caf\u00E9\n");
    std::fclose(f);
}

// CR LF may straddle the host stream's buffer; the translation must not notice.
TEST_F(FileApiTest, CrLfAcrossReadBuffersReadsAsLf) {
    const size_t buffer = BUFSIZ;
    // The prefix length is the index of the CR. With buffer - 1 the CR is the last byte of the
    // first buffer and the LF the first of the second; 2 * buffer - 1 does the same one buffer
    // later. The other two put the pair just before and just after the boundary.
    for (size_t prefix : {buffer - 2, buffer - 1, buffer, 2 * buffer - 1}) {
        SCOPED_TRACE(prefix);
        // The tail holds a CR in front of another letter and one as the very last byte, where no
        // LF can follow. Both have to come through unchanged.
        const std::string raw = std::string(prefix, 'a') + "\r\nb\rc\r";
        ASSERT_TRUE(store().PutFile(u"\\crlf.txt", raw));
        FILE* f = _wfopen(TEXT("\\crlf.txt"), TEXT("r"));
        ASSERT_NE(f, nullptr);
        std::string read;
        char chunk[1000];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) read.append(chunk, n);
        std::fclose(f);
        EXPECT_EQ(read, std::string(prefix, 'a') + "\nb\rc\r") << "a lone CR stays";
    }
}

// With wchar_t text the calls must reach the host's library even though windows.h declares WCHAR
// versions of the same names. The rewind between writing and reading is required by C.
TEST_F(FileApiTest, TheHostsWideFunctionsStillWork) {
    FILE* host = std::tmpfile();
    ASSERT_NE(host, nullptr);
    EXPECT_GE(std::fputws(L"host", host), 0);
    EXPECT_GT(std::fwprintf(host, L"%ls", L"!"), 0);
    std::rewind(host);
    wchar_t back[8] = {};
    ASSERT_NE(std::fgetws(back, 8, host), nullptr);
    EXPECT_EQ(std::wstring(back), L"host!");
    std::fclose(host);
}

}  // namespace
