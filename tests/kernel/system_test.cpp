// System information, memory figures and tool-help snapshots.
#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"

namespace {

using ce::testing::DeviceTest;

// Checks what programs learn about the device: its name, its memory figures and the list of
// running processes. The tests set the values through the probe, ask for them through the Windows
// calls and compare. Injected faults each fail one named operation, so the error path can be
// checked next to the normal one.
class SystemTest : public DeviceTest {};

TEST_F(SystemTest, OemInfoIsTheDeviceNameAndRespectsTheBufferSize) {
    ce::probe::SetOemName(u"HALVERN TEST UNIT");
    WCHAR buffer[255];
    // Filled with non-zero bytes, so a missing terminator would make the string comparison run on
    // into the filler and fail.
    std::memset(buffer, 0xCC, sizeof buffer);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof buffer, buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"HALVERN TEST UNIT");

    // 17 characters need 36 bytes with the terminator.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, 34, buffer, 0));
    EXPECT_LAST_ERROR(ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, 36, buffer, 0));

    device().Faults().FailNext("system.oeminfo");
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof buffer, buffer, 0));
    // The fault covers one call, so the same request works again straight away.
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof buffer, buffer, 0));
}

TEST_F(SystemTest, MemoryStatusShowsTheFiguresTheProbeSets) {
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(ms.dwLength, sizeof(MEMORYSTATUS));
    // Nothing has been set yet, so only the relation between the figures is checked.
    EXPECT_GT(ms.dwTotalPhys, ms.dwAvailPhys);
    EXPECT_GT(ms.dwAvailPhys, 0u);

    ce::probe::SetMemory({.totalPhys = 100u << 20, .availPhys = 25u << 20});
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(ms.dwAvailPhys, 25u << 20);
    // The load is the share in use: 100 MB in total less 25 MB free leaves 75 of 100.
    EXPECT_EQ(ms.dwMemoryLoad, 75u);
}

TEST_F(SystemTest, ProcessSnapshotListsRunningProgramsWithTheirFileNames) {
    InstallModule("globals.exe", u"\\Windows\\globals.exe");
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\globals.exe", u"wait");
    ASSERT_NE(pid, 0u);
    ce::probe::RunFor(10);

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    // The caller states the record's size before the first call; the check with size 0 below shows
    // what happens otherwise.
    entry.dwSize = sizeof entry;
    std::vector<std::pair<std::u16string, DWORD>> seen;
    for (BOOL ok = Process32First(snap, &entry); ok; ok = Process32Next(snap, &entry))
        seen.emplace_back(entry.szExeFile, entry.th32ProcessID);
    // Tells the normal end of the list from a failure, and has to be read before another call
    // changes the error code.
    EXPECT_LAST_ERROR(ERROR_NO_MORE_FILES);
    EXPECT_TRUE(CloseToolhelp32Snapshot(snap));

    // The kernel, the shell started at boot, then the program.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, u"nk.exe");
    EXPECT_EQ(seen[1].first, u"shell32.exe");
    EXPECT_EQ(seen[2].first, u"globals.exe");
    EXPECT_EQ(seen[2].second, pid);

    // A record whose size is not set is refused.
    snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    entry.dwSize = 0;
    EXPECT_FALSE(Process32First(snap, &entry));
    CloseToolhelp32Snapshot(snap);

    HANDLE process = OpenProcess(0, FALSE, pid);
    ASSERT_TRUE(TerminateProcess(process, 3));
    // The exit code is read only after the process handle is signalled, when the termination is
    // complete.
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(process);

    device().Faults().FailNext("toolhelp.snapshot");
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0), INVALID_HANDLE_VALUE);
}

}  // namespace

namespace {

class LocalMemoryTest : public ce::testing::DeviceTest {};

TEST_F(LocalMemoryTest, LocalBlocksAreTheDevicesAndFreedOnce) {
    auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0) << "zeroed";
    // LocalFree returns null on success and hands back its argument on failure, as the next check
    // shows.
    EXPECT_EQ(LocalFree(block), nullptr);
    int onTheStack = 0;
    EXPECT_EQ(LocalFree(&onTheStack), &onTheStack) << "not a block of the device";
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    device().Faults().FailNext(ce::fault::kAlloc);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 8), nullptr);
    EXPECT_LAST_ERROR(ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
