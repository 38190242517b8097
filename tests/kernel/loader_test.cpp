// The loader: private program images per process, libraries by name, exit steps, reboot.
#include <windows.h>

#include "platform/filesys/object_store.h"
#include "platform/kernel/kernel.h"
#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"

namespace {

using ce::testing::DeviceTest;

// Each test starts with one program and one library in the device's \Windows folder, and drives
// them through the probe calls or the Win32 loader functions.
class LoaderTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("globals.exe", u"\\Windows\\globals.exe");
        InstallModule("mathlib.dll", u"\\Windows\\mathlib.dll");
    }
    // A file that was never written reads as an empty string, so a test can compare with "" to
    // show that no exit step ran.
    std::string ExitSteps() { return device().Store().ReadAll(u"\\exit-steps.txt").value_or(""); }
};

TEST_F(LoaderTest, TwoInstancesOfOneProgramKeepSeparateGlobals) {
    // Both run at once: with a shared image the second would count two runs.
    uint32_t a = ce::probe::StartProgram(u"\\Windows\\globals.exe", u"sleep");
    // The same file in other letter case: the path must still be found, and the second start must
    // still get globals of its own.
    uint32_t b = ce::probe::StartProgram(u"\\windows\\GLOBALS.EXE", u"sleep");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // 100 one run, 10 static initialisation ran as this process, 1 module name and handle.
    EXPECT_EQ(ce::probe::WaitForExit(a, 10000), 111);
    EXPECT_EQ(ce::probe::WaitForExit(b, 10000), 111);
    // The two sleeps overlap, so the device clock stands at 500 once both have ended; run one
    // after the other they would take it further.
    EXPECT_EQ(ce::probe::Now(), 500u);
}

TEST_F(LoaderTest, ExitStepsRunOnANormalExitOnlyAndAsThatProcess) {
    uint32_t normal = ce::probe::StartProgram(u"\\Windows\\globals.exe");
    ASSERT_EQ(ce::probe::WaitForExit(normal, 1000), 111);
    uint32_t killed = ce::probe::StartProgram(u"\\Windows\\globals.exe", u"wait");
    // Lets the second program start and come to its wait, so that the kill meets a process already
    // running.
    ce::probe::RunFor(10);
    HANDLE h = OpenProcess(0, FALSE, killed);
    TerminateProcess(h, 1);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);

    char expected[32];
    // The line carries the process id in upper-case hex, which shows whose exit steps ran. The
    // whole file is compared, so a second line from the killed process would fail the test.
    std::snprintf(expected, sizeof expected, "exit %X\n", normal);
    EXPECT_EQ(ExitSteps(), expected) << "a terminated process runs no exit steps";
}

TEST_F(LoaderTest, MissingAndForeignProgramsFailToStart) {
    uint32_t error = 0;
    EXPECT_EQ(ce::probe::StartProgram(u"\\Windows\\nothere.exe", u"", &error), 0u);
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));

    // Here the file exists, so the error must come from its contents and not from the search for
    // it.
    ASSERT_TRUE(device().Store().PutFile(u"\\Windows\\text.exe", "this is not a program"));
    EXPECT_EQ(ce::probe::StartProgram(u"\\Windows\\text.exe", u"", &error), 0u);
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(LoaderTest, LibraryResolvesByBareNameAndExportsByName) {
    HMODULE lib = LoadLibraryW(TEXT("mathlib.dll"));
    ASSERT_TRUE(lib);
    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(lib, TEXT("Add")));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(GetProcAddress(lib, TEXT("Subtract")), nullptr);
    EXPECT_LAST_ERROR(ERROR_PROC_NOT_FOUND);

    WCHAR path[MAX_PATH];
    ASSERT_EQ(GetModuleFileNameW(lib, path, MAX_PATH), 20u);
    EXPECT_EQ(std::u16string(path), u"\\Windows\\mathlib.dll");
    WCHAR small[8];
    // A buffer of 8 holds 7 characters and the terminator, so the path is cut to \Window and 7
    // comes back.
    EXPECT_EQ(GetModuleFileNameW(lib, small, 8), 7u);
    EXPECT_EQ(std::u16string(small), u"\\Window");

    // A second load shares the image and its DllMain ran once.
    HMODULE again = LoadLibraryW(TEXT("\\WINDOWS\\MathLib.dll"));
    EXPECT_EQ(again, lib);
    auto attached = reinterpret_cast<int (*)()>(GetProcAddress(lib, TEXT("Attached")));
    EXPECT_EQ(attached(), 1);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(lib));
    // Two loads gave the same handle and two frees used them up, so a third has nothing to
    // release.
    EXPECT_FALSE(FreeLibrary(lib));
}

TEST_F(LoaderTest, LibraryLoadFailures) {
    EXPECT_FALSE(LoadLibraryW(TEXT("absent.dll")));
    EXPECT_LAST_ERROR(ERROR_MOD_NOT_FOUND);
    ASSERT_TRUE(device().Store().PutFile(u"\\Windows\\junk.dll", std::string(64, 'x')));
    EXPECT_FALSE(LoadLibraryW(TEXT("junk.dll")));
    EXPECT_LAST_ERROR(ERROR_BAD_EXE_FORMAT);
    // The fault is spent on one load: the first call fails and the same call after it succeeds.
    device().Faults().FailNext(ce::fault::kLibraryLoad);
    EXPECT_FALSE(LoadLibraryW(TEXT("mathlib.dll")));
    EXPECT_TRUE(LoadLibraryW(TEXT("mathlib.dll")));
}

TEST_F(LoaderTest, RebootEndsEveryProgramAndBootsAgain) {
    int boots = 0;
    // The hook goes in after the fixture's own boot, so the count reaches 1 only at the restart,
    // while the power trace below lists both boots.
    device().Processes().AddBootHook([&] { ++boots; });
    // This program takes no part in the restart, so its end shows that a reboot stops more than
    // its caller.
    uint32_t waiting = ce::probe::StartProgram(u"\\Windows\\globals.exe", u"wait");
    uint32_t rebooter = ce::probe::StartProgram(u"\\Windows\\globals.exe", u"reboot");
    ASSERT_TRUE(ce::probe::RunUntil([&] { return boots == 1; }, 1000));
    EXPECT_FALSE(ce::probe::IsRunning(waiting));
    EXPECT_FALSE(ce::probe::IsRunning(rebooter));
    EXPECT_EQ(ExitSteps(), "") << "programs ended by the restart run no exit steps";

    std::vector<std::string> power;
    for (auto& e : device().TraceLog().EventsNamed("power")) power.push_back(e.Text("op"));
    EXPECT_EQ(power, (std::vector<std::string>{"boot", "reboot", "boot"}));
}

}  // namespace
