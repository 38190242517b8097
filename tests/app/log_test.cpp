// The diagnostic log and the program's folder helpers.
#include <windows.h>

#include <regex>

#include "app/app_path.h"
#include "app/debug_log.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// Runs each test with logging on against the program's own globals, which outlive a single test
// and so are set again in SetUp.
class LogTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        logEnabled = 1;
        // With the baseline zeroed, the first entry a test logs becomes the reference for the used
        // figure and shows 0.000MB.
        firstAvailPhys = 0;
    }
    void TearDown() override {
        logEnabled = 0;
        DeviceTest::TearDown();
    }
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
};

TEST_F(LogTest, EachEntryHasTimeMemoryAndMessage) {
    ce::probe::SetMemory({.totalPhys = 64u << 20, .availPhys = 32u << 20});
    DebugLog(TEXT("first %s %d"), TEXT("line"), 7);
    ce::probe::SetMemory({.totalPhys = 64u << 20, .availPhys = 31u << 20});
    // 65 seconds take the device clock from 9:00:00 to 9:01:05; no time passes before the third
    // entry, so it carries the same stamp.
    ce::probe::RunFor(65000);
    DebugLog(TEXT("second"));
    // Used is the first free figure less the current one, 32 - 33 = -1, so it goes negative when
    // memory is given back.
    ce::probe::SetMemory({.totalPhys = 64u << 20, .availPhys = 33u << 20});
    DebugLog(TEXT("third"));
    EXPECT_EQ(Log(),
              "\r\n[ 9: 0: 0] [mem: free=32.000MB, used=0.000MB] >>>\r\nfirst line 7\r\n"
              "\r\n[ 9: 1: 5] [mem: free=31.000MB, used=1.000MB] >>>\r\nsecond\r\n"
              "\r\n[ 9: 1: 5] [mem: free=33.000MB, used=-1.000MB] >>>\r\nthird\r\n");
}

TEST_F(LogTest, OffMeansNoFileAtAll) {
    logEnabled = 0;
    DebugLog(TEXT("nothing"));
    EXPECT_FALSE(DeviceFileExists(u"\\tarnbit.txt"));
}

TEST_F(LogTest, ALongMessageIsCutAt10239Characters) {
    std::u16string text(12000, u'x');
    DebugLog(TEXT("%s"), text.c_str());
    std::string log = Log();
    // Five characters skip the header's end mark and line break, so the count covers the message
    // alone.
    size_t start = log.find(">>>\r\n") + 5;
    size_t end = log.find("\r\n", start);
    EXPECT_EQ(end - start, 10239u);
}

TEST_F(LogTest, AFileThatCannotBeOpenedLosesThatLineOnly) {
    // The fault spends itself on one open; the second call opens the file afresh and succeeds.
    device().Faults().FailNext(ce::fault::kFileOpen);
    DebugLog(TEXT("lost"));
    DebugLog(TEXT("kept"));
    std::string log = Log();
    EXPECT_EQ(log.find("lost"), std::string::npos);
    EXPECT_NE(log.find("kept"), std::string::npos);
}

DWORD WINAPI LogMany(LPVOID tag) {
    for (int i = 0; i < 40; ++i) {
        DebugLog(TEXT("%s %d begins and %s %d ends"), (const WCHAR*)tag, i, (const WCHAR*)tag, i);
        if (i % 5 == 0) Sleep(1);
    }
    return 0;
}

TEST_F(LogTest, LinesFromTwoThreadsNeverInterleaveOrGetLost) {
    HANDLE a = CreateThread(NULL, 0, LogMany, (LPVOID)TEXT("main"), 0, NULL);
    HANDLE b = CreateThread(NULL, 0, LogMany, (LPVOID)TEXT("watchdog"), 0, NULL);
    HANDLE both[] = {a, b};
    WaitForMultipleObjects(2, both, TRUE, INFINITE);
    std::string log = Log();
    // The back references want the same tag and number at both ends of a line, so text mixed from
    // two threads does not match; 2 threads of 40 lines give 80.
    std::regex entry(
        "\r\n\\[[ 0-9:]+\\] \\[mem: [^\r\n]+\\] >>>\r\n(main|watchdog) ([0-9]+) begins and \\1 \\2 ends\r\n");
    size_t count = std::distance(std::sregex_iterator(log.begin(), log.end(), entry), std::sregex_iterator());
    EXPECT_EQ(count, 80u);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(AppPath, JoinAppPathPutsOneBackslashBetweenTheParts) {
    const WCHAR* dir = TEXT("\\Program Files\\Wanderpad\\");
    EXPECT_EQ(std::u16string(JoinAppPath(dir, TEXT("Images"), TEXT("about.jpg"))),
              u"\\Program Files\\Wanderpad\\Images\\about.jpg");
    EXPECT_EQ(std::u16string(JoinAppPath(dir, TEXT("help"), TEXT("help.html"))),
              u"\\Program Files\\Wanderpad\\help\\help.html");
    // The parts never run past the shared buffer.
    std::u16string big(300, u'd');
    // 259 characters and the terminating null make up MAX_PATH.
    EXPECT_EQ(std::u16string(JoinAppPath(big.c_str(), TEXT("x"), TEXT("y"))).size(), 259u);
}

}  // namespace
