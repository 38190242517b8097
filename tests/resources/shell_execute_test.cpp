// ShellExecuteEx on a booted device: programs start as processes, documents open with the
// program their type is associated with in HKEY_CLASSES_ROOT, and every failure is reported
// with the error and hInstApp of the device, each call traced as a "launch" event.
#include <windows.h>

#include <mutex>
#include <string>

#include "platform/filesys/object_store.h"
#include "platform/kernel/kernel.h"
#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"

namespace {

using ce::testing::DeviceTest;

// Launches programs and documents through ShellExecuteEx and checks each call from several sides:
// the fields it fills in, the last error, and the newest "launch" trace event, whose pid leads to
// the started process. SetUp prepares a real program image, a built-in viewer, some files and the
// registry entries that lead from an extension to a command. The viewer records its command lines
// in a list shared with the test under a mutex, so a test has to wait for the viewer's exit before
// it reads them.
class ShellExecuteTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("globals.exe", u"\\Windows\\globals.exe");
        // A stand-in viewer that only remembers the command line it was started with.
        device().Processes().RegisterBuiltin(u"\\Windows\\viewer.exe",
                                             [this](const std::u16string& commandLine) {
                                                 // The viewer runs as a process of its own while the
                                                 // test goes on, so the list is changed only under
                                                 // the lock.
                                                 std::lock_guard lock(mutex_);
                                                 viewerCommandLines_.push_back(commandLine);
                                                 return 0;
                                             });
        ASSERT_TRUE(device().Store().PutFile(u"\\My Documents\\page.html", "<html></html>"));
        // The files differ in what the lookup finds: this one has an extension without an
        // association, the next has no extension at all, and bad.exe has a program's name but not
        // its contents.
        ASSERT_TRUE(device().Store().PutFile(u"\\notes.xyz", "text"));
        ASSERT_TRUE(device().Store().PutFile(u"\\noextension", "text"));
        ASSERT_TRUE(device().Store().PutFile(u"\\Windows\\bad.exe", "not a program image"));
        // The association takes two steps: the extension's default value names a class, and the
        // class holds the command for the verb. %1 in the command stands for the document.
        SetDefault(u".html", u"htmlfile");
        SetDefault(u"htmlfile\\Shell\\Open\\Command", u"\"\\Windows\\viewer.exe\" %1");
    }

    // Creates the key or opens an existing one, so a second call for the same path replaces the
    // value. A fatal check in here ends only this helper, not the test that called it.
    void SetDefault(const std::u16string& path, const std::u16string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A null value name means the key's default value. The length is in bytes and includes the
        // terminator: "htmlfile" takes (8 + 1) * 2 = 18.
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Zeroes the record, so verb, class, mask and result fields start empty, and sets the size
    // that the call checks. Only the pointers are stored, so the texts must outlive the record.
    static SHELLEXECUTEINFO Info(LPCWSTR file, LPCWSTR parameters = nullptr) {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof(info);
        info.lpFile = file;
        info.lpParameters = parameters;
        return info;
    }

    // If nothing was traced, the failure is noted and an empty event returned, so the caller can
    // go on without touching an empty list.
    ce::TraceEvent LastLaunch() {
        auto launches = device().TraceLog().EventsNamed("launch");
        EXPECT_FALSE(launches.empty());
        return launches.empty() ? ce::TraceEvent{} : launches.back();
    }

    // An event without the field counts as not ok.
    static bool Ok(const ce::TraceEvent& e) {
        const ce::TraceField* f = e.Find("ok");
        return f && std::get<bool>(f->value);
    }

    // Returns a copy made under the lock, so the caller compares a snapshot that no longer
    // changes.
    std::vector<std::u16string> ViewerCommandLines() {
        std::lock_guard lock(mutex_);
        return viewerCommandLines_;
    }

    // Guards viewerCommandLines_, which the viewer appends to and the test reads.
    std::mutex mutex_;
    std::vector<std::u16string> viewerCommandLines_;
};

TEST_F(ShellExecuteTest, StartsAProgramWithoutWaitingAndHandsBackItsProcess) {
    SHELLEXECUTEINFO info = Info(TEXT("\\Windows\\globals.exe"), TEXT("wait"));
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    ASSERT_TRUE(ShellExecuteEx(&info)) << GetLastError();
    // By the API's convention values above 32 mean success and lower ones are error codes.
    EXPECT_GT(static_cast<uint32_t>(info.hInstApp), 32u);
    ASSERT_TRUE(info.hProcess);

    ce::TraceEvent launch = LastLaunch();
    EXPECT_TRUE(Ok(launch));
    EXPECT_EQ(launch.Text("file"), "\\Windows\\globals.exe");
    EXPECT_EQ(launch.Text("params"), "wait");
    // The trace gives the pid, so the process can be checked independently of the handle in the
    // record.
    auto process = device().Processes().FindProcess(static_cast<uint32_t>(launch.Number("pid")));
    ASSERT_TRUE(process);  // it runs: "wait" never returns on its own
    EXPECT_EQ(process->ExeName(), u"globals.exe");
    EXPECT_EQ(process->CommandLine(), u"wait");
    EXPECT_TRUE(ce::probe::IsRunning(process->Id()));

    // Ended through the handle once it waits (an end asked before its main thread runs is lost).
    ce::probe::RunFor(10);
    ASSERT_TRUE(TerminateProcess(info.hProcess, 3));
    // The code given to TerminateProcess becomes the exit code, seen here by pid and below through
    // the handle.
    EXPECT_EQ(ce::probe::WaitForExit(process->Id(), 1000), 3);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 3u);
    // SEE_MASK_NOCLOSEPROCESS leaves the handle to the caller, who has to close it.
    EXPECT_TRUE(CloseHandle(info.hProcess));
}

TEST_F(ShellExecuteTest, ABareProgramNameIsFoundInWindowsAndNoProcessHandleUnlessAsked) {
    // Neither a folder nor the stored case is given. The event's "program" field shows the full
    // path that was found.
    SHELLEXECUTEINFO info = Info(TEXT("GLOBALS.EXE"));
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
    EXPECT_FALSE(info.hProcess);
    auto pid = static_cast<uint32_t>(LastLaunch().Number("pid"));
    EXPECT_EQ(LastLaunch().Text("program"), "\\Windows\\globals.exe");
    EXPECT_GE(ce::probe::WaitForExit(pid, 1000), 0);
}

TEST_F(ShellExecuteTest, FailuresReportTheDevicesErrorsAndStartNothing) {
    struct Case {
        LPCWSTR file;
        // Null asks for the default action. A verb with no command registered, such as "print" for
        // the page, counts as a missing association even though the file exists.
        LPCWSTR verb;
        DWORD error;
        // Not always the counterpart of the last error: a bad image sets ERROR_BAD_EXE_FORMAT
        // there but ERROR_BAD_FORMAT here.
        uint32_t hInstApp;
    } cases[] = {
        {TEXT("\\Windows\\missing.exe"), nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {TEXT("\\My Documents\\missing.html"), nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {TEXT("\\Nowhere\\missing.exe"), nullptr, ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
        {TEXT(""), nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        // Paths that would leave the device's store.
        {TEXT("\\..\\..\\bin\\sh.exe"), nullptr, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
        {TEXT("\\Windows\\..\\..\\outside.html"), nullptr, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
        {TEXT("C:\\Windows\\globals.exe"), nullptr, ERROR_INVALID_NAME, SE_ERR_PNF},
        {TEXT("\\notes.xyz"), nullptr, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {TEXT("\\noextension"), nullptr, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {TEXT("\\My Documents\\page.html"), TEXT("print"), ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {TEXT("\\Windows\\globals.exe"), TEXT("edit"), ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {TEXT("\\Windows\\bad.exe"), nullptr, ERROR_BAD_EXE_FORMAT, ERROR_BAD_FORMAT},
    };
    // Compared again after the loop, so a process left running by any of the cases would show.
    size_t before = device().Processes().LiveProcesses().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::Utf16ToUtf8(c.file));
        SHELLEXECUTEINFO info = Info(c.file);
        info.lpVerb = c.verb;
        // The handle is asked for, so its absence below comes from the failure and not from the
        // mask.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteEx(&info));
        EXPECT_LAST_ERROR(c.error);
        EXPECT_EQ(static_cast<uint32_t>(info.hInstApp), c.hInstApp);
        EXPECT_FALSE(info.hProcess);
        ce::TraceEvent launch = LastLaunch();
        EXPECT_FALSE(Ok(launch));
        EXPECT_EQ(launch.Text("file"), ce::Utf16ToUtf8(c.file));
        EXPECT_EQ(launch.Number("error"), static_cast<int64_t>(c.error));
    }
    EXPECT_EQ(device().Processes().LiveProcesses().size(), before);
    // One event for each case: a failed call is traced too, and nothing in SetUp launches
    // anything.
    EXPECT_EQ(device().TraceLog().EventsNamed("launch").size(), std::size(cases));
}

TEST_F(ShellExecuteTest, ADocumentOpensWithItsAssociatedProgram) {
    // Written in another case than the store holds it: the program gets the stored spelling.
    SHELLEXECUTEINFO info = Info(TEXT("\\my documents\\PAGE.HTML"));
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    ASSERT_TRUE(ShellExecuteEx(&info)) << GetLastError();
    ASSERT_TRUE(info.hProcess);
    ce::TraceEvent launch = LastLaunch();
    EXPECT_TRUE(Ok(launch));
    EXPECT_EQ(launch.Text("program"), "\\Windows\\viewer.exe");
    // The viewer has recorded its command line once it has exited, so the wait must come before
    // the list is read.
    EXPECT_GE(ce::probe::WaitForExit(static_cast<uint32_t>(launch.Number("pid")), 1000), 0);
    // The command line holds only what follows the program in the command. The path arrives
    // without quotes in spite of its space, because %1 has none in the registered command.
    EXPECT_EQ(ViewerCommandLines(), std::vector<std::u16string>{u"\\My Documents\\page.html"});
    CloseHandle(info.hProcess);
}

TEST_F(ShellExecuteTest, AnAssociationMayNameTheClassAndAMissingProgram) {
    // %* takes the caller's parameters, so "-ro" ends up after the document. The program is
    // unquoted here and ends at the first space.
    SetDefault(u"textfile\\Shell\\Open\\Command", u"\\Windows\\viewer.exe /text %1 %*");
    SHELLEXECUTEINFO info = Info(TEXT("\\notes.xyz"), TEXT("-ro"));
    // With this flag lpClass decides the association, so the document opens although .xyz has none
    // of its own.
    info.fMask = SEE_MASK_CLASSNAME;
    info.lpClass = TEXT("textfile");
    ASSERT_TRUE(ShellExecuteEx(&info)) << GetLastError();
    EXPECT_GE(ce::probe::WaitForExit(static_cast<uint32_t>(LastLaunch().Number("pid")), 1000), 0);
    EXPECT_EQ(ViewerCommandLines(), std::vector<std::u16string>{u"/text \\notes.xyz -ro"});

    // Replaces the command set in SetUp. The document exists but its program doesn't, and the
    // error is the same as for a missing document.
    SetDefault(u"htmlfile\\Shell\\Open\\Command", u"\"\\Windows\\gone.exe\" %1");
    SHELLEXECUTEINFO missing = Info(TEXT("\\My Documents\\page.html"));
    EXPECT_FALSE(ShellExecuteEx(&missing));
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(static_cast<uint32_t>(missing.hInstApp), static_cast<uint32_t>(SE_ERR_FNF));
}

TEST_F(ShellExecuteTest, ARecordOfTheWrongSizeIsRefused) {
    size_t started = device().TraceLog().EventsNamed("process").size();  // the shell may be up
    // The size must match exactly: a record that is 4 bytes too long is refused just like one that
    // is too short.
    for (DWORD size :
         {DWORD(0), DWORD(sizeof(SHELLEXECUTEINFO) - 4), DWORD(60), DWORD(sizeof(SHELLEXECUTEINFO) + 4)}) {
        SHELLEXECUTEINFO info = Info(TEXT("\\Windows\\globals.exe"));
        info.cbSize = size;
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteEx(&info));
        EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(Ok(LastLaunch()));
    }
    EXPECT_FALSE(ShellExecuteEx(nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    // Four sizes and the null record: a call refused for its arguments is traced as well.
    EXPECT_EQ(device().TraceLog().EventsNamed("launch").size(), 5u);
    EXPECT_EQ(device().TraceLog().EventsNamed("process").size(), started);  // nothing started
}

}  // namespace
