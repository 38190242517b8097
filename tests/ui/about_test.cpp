// The About dialog, opened as its user opens it (the Menu soft key, then "About"), on both
// portrait screens: what it draws, how each way of closing it ends it, the browser a tap
// starts, and that opening and closing it again and again leaves nothing behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "platform/programs/iexplore_probe.h"
#include "tests/support/screen_size.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

constexpr const WCHAR* kBanner = u"\\Program Files\\Wanderpad\\Images\\about.jpg";
constexpr const WCHAR* kLogo = u"\\Program Files\\Wanderpad\\Help\\logomark.gif";
constexpr UINT kAppKey = 0xC1;  // VK_APP1, the first hardware button
// Rounds of the leak check; ThreadSanitizer's build runs too slowly for a thousand (the check
// is of counts, not of threads).
#ifdef __SANITIZE_THREAD__
constexpr int kRounds = 100;
#else
constexpr int kRounds = 1000;
#endif

// A picture file as the device's loader reads it, pixel by pixel.
class Picture {
public:
    explicit Picture(const WCHAR* path) {
        // A failed load leaves the picture 0 by 0 with no pixels. At() checks no range, so a test
        // asserts the size before it reads any pixel.
        HBITMAP bitmap = SHLoadImageFile(path);
        if (!bitmap) return;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        width_ = info.bmWidth;
        height_ = info.bmHeight;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        pixels_.resize(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = GetPixel(dc, x, y);
        // The bitmap must leave the context before it can be deleted; the pixels have been copied
        // by now, so nothing here outlives the constructor but the vector.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
    int width_ = 0, height_ = 0;
    std::vector<COLORREF> pixels_;
};

class AboutTest : public ce::testing::ScreenSizeTest<UiTest> {
protected:
    // Both pictures are on the device before a test calls StartTray; a test that wants one missing
    // deletes it first. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override {
        ScreenSizeTest::SetUp();
        for (auto [file, path] : {std::pair{"about.jpg", kBanner}, std::pair{"logomark.gif", kLogo}}) {
            std::ifstream in(std::string(WANDERPAD_ARTWORK_DIR) + "/" + file, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as the
            // declaration of a function named bytes.
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(bytes.empty()) << file;
            ASSERT_TRUE(PutDeviceFile(path, bytes));
        }
    }

    // Layout units to pixels, as a whole number: a width of 240 gives 1 and 480 gives 2. Every
    // distance below that is multiplied by it is written for the 240-pixel screen.
    int S() const { return GetParam().first / 240; }
    // Searches anew on each call and gives null when no such dialog exists. IsWindow and
    // IsWindowVisible answer FALSE for null, so callers can pass the result straight on.
    HWND Dialog() { return FindWindowW(u"Dialog", u"About"); }

    // The user's way in: the page to the front, the Menu soft key, then the menu's last item.
    void OpenFromMenu() {
        ShowPage();
        HWND bar = SHFindMenuBar(Main());
        ASSERT_TRUE(bar);
        RECT key{};
        // The rectangle comes back in the menu bar's client coordinates, while Tap is given screen
        // ones; hence the bar's origin is added to the middle of the key.
        ASSERT_TRUE(SendMessageW(bar, TB_GETRECT, kMenu, reinterpret_cast<LPARAM>(&key)));
        POINT origin{0, 0};
        ClientToScreen(bar, &origin);
        Tap(origin.x + (key.left + key.right) / 2, origin.y + (key.top + key.bottom) / 2);
        HWND popup = FindWindowW(u"PopupMenu", nullptr);
        ASSERT_TRUE(popup) << "the menu did not open";
        RECT r = ScreenRect(popup);
        Tap((r.left + r.right) / 2, r.bottom - 10 * S());  // "&About", the last of five items
        // Before the dialog exists Dialog() is null and counts as not visible, so one condition
        // waits for both its creation and its showing, for up to two seconds.
        ASSERT_TRUE(ce::probe::RunUntil([&] { return IsWindowVisible(Dialog()) != FALSE; }, 2000));
        ce::probe::RunFor(100);
    }
    std::vector<ce::TraceEvent> Ends() { return Events("dialog"); }
    void KeyTap(UINT vk) {
        // The pause between press and release lets the press be handled by itself, and the longer
        // one afterwards lets the release take effect before the caller looks.
        keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
        ce::probe::RunFor(30);
        keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
        ce::probe::RunFor(100);
    }
    void TapDone() {
        // On a 480-pixel wide screen this taps x = 480 - 16 = 464, y = 26; on a 240-pixel one, x =
        // 232, y = 13.
        Tap(Width() - 8 * S(), 13 * S());  // the ok button at the title bar's right end
    }
    // The first row below the title bar. The dialog starts there, so rows measured within the
    // dialog have this added before a screen pixel is read.
    int Top() { return GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYFULLSCREEN); }
    // A dark pixel (the text's) in the band of rows between `top` and `bottom` of the dialog.
    bool TextIn(int top, int bottom) {
        // Only the red channel is compared, so a pure blue or green would pass for dark as well.
        // Callers keep to units 100 to 190, the rows between the banner's bottom and the logo's
        // top, where neither picture can be mistaken for text.
        for (int y = Top() + top; y < Top() + bottom; ++y)
            for (int x = 0; x < Width(); ++x)
                if (GetRValue(ce::probe::ScreenPixel(x, y)) < 0x60) return true;
        return false;
    }
};

TEST_P(AboutTest, FillsTheScreenBelowTheTitleBarWithAnOkButtonAndAnEmptyMenuBar) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    RECT r = ScreenRect(dialog), client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, Top());
    EXPECT_EQ(r.right, Width());
    EXPECT_EQ(r.bottom, Height());
    EXPECT_EQ(client.right, Width()) << "a full-screen dialog has no frame of its own";
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
    HWND bar = SHFindMenuBar(dialog);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(IsWindowVisible(bar));
    // One line on entry and one on exit: initialisation ran once and reached its end.
    EXPECT_EQ(Count("About::WM_INITDIALOG in"), 1u);
    EXPECT_EQ(Count("About::WM_INITDIALOG out"), 1u);
}

TEST_P(AboutTest, DrawsTheBannerAndTheLogoCentredFromTheirFiles) {
    StartTray();
    OpenFromMenu();
    Picture banner(kBanner), logo(kLogo);
    ASSERT_EQ(banner.Width(), 640);
    ASSERT_EQ(banner.Height(), 200);
    ASSERT_EQ(logo.Width(), 150);
    ASSERT_EQ(logo.Height(), 150);
    int s = S(), top = Top();
    // The banner is DRAX(320) × DRAY(100) from x = (width − DRAX(320)) / 2: −40 on 240 pixels
    // (halved from its source), −80 on 480 (its source pixel for pixel).
    int bx = (Width() - 320 * s) / 2;
    EXPECT_EQ(bx, s == 1 ? -40 : -80);
    for (int y = 0; y < 100 * s; y += 3)
        for (int x = 0; x < Width(); x += 3) {
            // Maps a screen pixel back to its source pixel with truncating division. At x = 0 the
            // 240-pixel screen gives 40 * 640 / 320 = 80 and the 480-pixel one 80 * 640 / 640 =
            // 80, so both start at source column 80. As bx is negative, x - bx never is.
            int sx = (x - bx) * 640 / (320 * s), sy = y * 200 / (100 * s);
            ASSERT_EQ(ce::probe::ScreenPixel(x, top + y), banner.At(sx, sy)) << "banner at " << x << "," << y;
        }
    // On 240 pixels the logo starts at (240 - 75) / 2 = 82, the half pixel dropped; on 480 at (480
    // - 150) / 2 = 165. An expected place rounded the other way would be one column off.
    int lx = (Width() - 75 * s) / 2, ly = 190 * s;
    for (int y = 0; y < 75 * s; y += 2)
        for (int x = 0; x < 75 * s; x += 2) {
            // At scale 1 each step skips a source pixel, so x = 10 reads column 20; at scale 2 the
            // logo is compared one to one.
            int sx = x * 150 / (75 * s), sy = y * 150 / (75 * s);
            ASSERT_EQ(ce::probe::ScreenPixel(lx + x, top + ly + y), logo.At(sx, sy)) << "logo at " << x << "," << y;
        }
    // Beside the logo, the dialog's white background.
    EXPECT_EQ(ce::probe::ScreenPixel(lx - 2, top + ly + 10 * s), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(TextIn(100 * s, 190 * s)) << "the about text is missing";
}

TEST_P(AboutTest, ReleasingAHardwareKeyClosesItWithTheKeyCode) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    // Press and release are sent separately, not through KeyTap, so that the dialog can be
    // examined between them: the release is what must close it.
    keybd_event(static_cast<BYTE>(kAppKey), 0, 0, 0);
    ce::probe::RunFor(50);
    EXPECT_TRUE(IsWindow(dialog)) << "a press alone closes nothing";
    keybd_event(static_cast<BYTE>(kAppKey), 0, KEYEVENTF_KEYUP, 0);
    ce::probe::RunFor(100);
    EXPECT_FALSE(IsWindow(dialog));
    auto ends = Ends();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Number("result"), static_cast<int64_t>(kAppKey));
    EXPECT_EQ(ends[0].Text("title"), "About");
    // The two lines are WM_INITDIALOG in and out, written on opening; a third would mean that
    // closing by key had logged something.
    EXPECT_EQ(Count("About::"), 2u) << "a key closes it without a log line";
    EXPECT_EQ(GetForegroundWindow(), Main());
}

TEST_P(AboutTest, TheOkButtonClosesItWithOne) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    TapDone();
    EXPECT_FALSE(IsWindow(dialog));
    auto ends = Ends();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Number("result"), 1);
    EXPECT_EQ(Count("About::IDOK"), 1u);
    // Once it is gone the title bar has no ok button: a tap there reaches nothing.
    TapDone();
    EXPECT_EQ(Ends().size(), 1u);
    EXPECT_TRUE(IsWindow(Main()));
}

TEST_P(AboutTest, ClosingItEndsItWithSixteen) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    // Posting returns at once, so the dialog needs the time that follows to handle the message and
    // end.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ce::probe::RunFor(100);
    EXPECT_FALSE(IsWindow(dialog));
    auto ends = Ends();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Number("result"), 16);
    EXPECT_EQ(Count("About::WM_CLOSE"), 1u);
}

TEST_P(AboutTest, OtherCommandsLeaveItOpen) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    // The last value has IDOK in the high word, where a notification code belongs, and 0 as the
    // command: MAKEWPARAM(0, 1) is 0x10000. It must not be taken for the ok button, whose id is in
    // the low word.
    for (WPARAM command : {WPARAM(IDCANCEL), WPARAM(2000), WPARAM(MAKEWPARAM(0, IDOK))})
        EXPECT_EQ(SendMessageW(dialog, WM_COMMAND, command, 0), 0);
    ce::probe::RunFor(100);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(Ends().empty());
}

TEST_P(AboutTest, EachTapStartsTheBrowserOnceAndTheDialogStays) {
    StartTray();
    OpenFromMenu();
    HWND dialog = Dialog();
    for (size_t tap = 1; tap <= 2; ++tap) {
        // The browser started by the first tap may be lying over the dialog, so the dialog is
        // brought forward before each tap.
        SetForegroundWindow(dialog);
        ce::probe::RunFor(50);
        Tap(Width() / 2, Top() + 150 * S());
        ce::probe::RunFor(200);
        auto launches = Events("launch");
        // Launches add up in the trace, so tap n must leave exactly n of them. A tap that launched
        // twice or not at all fails in its own round.
        ASSERT_EQ(launches.size(), tap);
        EXPECT_EQ(launches.back().Text("file"), "iexplore.exe");
        EXPECT_EQ(launches.back().Text("params"), "http://www.halvern.example/wanderpad");
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    EXPECT_TRUE(Ends().empty());
    EXPECT_TRUE(FindWindowW(ce::probe::kBrowserClass, nullptr));
}

TEST_P(AboutTest, WithoutTheBannerFileItStillOpensWithTextAndLogo) {
    // SetUp has written the banner, so it is removed here, before the program starts and can load
    // it.
    ASSERT_TRUE(DeleteFileW(kBanner));
    StartTray();
    OpenFromMenu();
    ASSERT_TRUE(IsWindowVisible(Dialog()));
    Picture logo(kLogo);
    ASSERT_EQ(logo.Width(), 150);
    int s = S(), lx = (Width() - 75 * s) / 2, ly = Top() + 190 * s;
    for (int y = 0; y < 75 * s; y += 5)
        for (int x = 0; x < 75 * s; x += 5)
            ASSERT_EQ(ce::probe::ScreenPixel(lx + x, ly + y), logo.At(x * 150 / (75 * s), y * 150 / (75 * s)));
    EXPECT_TRUE(TextIn(100 * s, 190 * s));
    KeyTap(kAppKey);
    EXPECT_FALSE(IsWindow(Dialog()));
}

TEST_P(AboutTest, OpeningAndClosingAThousandTimesLeavesNothingBehind) {
    uint32_t pid = StartTray();
    ShowPage();
    // Counted with the page already shown, so whatever showing it creates is in both counts. The
    // opening through the menu comes after this and is held to the same balance as the rounds.
    auto before = ce::probe::LiveObjectsOf(pid);
    OpenFromMenu();
    KeyTap(kAppKey);
    for (int round = 0; round < kRounds; ++round) {
        // The command goes straight to the main window, which spares each round the taps on the
        // menu. The lookup on the next line relies on the dialog existing once this returns.
        SendMessageW(Main(), WM_COMMAND, kMenuAbout, 0);
        HWND dialog = Dialog();
        ASSERT_TRUE(dialog) << "round " << round;
        // Makes any pending paint happen now, so the objects used for drawing are part of what
        // each round must give back.
        UpdateWindow(dialog);
        // The rounds take the three ways of closing in turn, so a leak in any one of them shows in
        // the totals: a thousand rounds give 334 by key, 333 by ok and 333 by WM_CLOSE.
        switch (round % 3) {
            case 0:
                KeyTap(kAppKey);
                break;
            case 1:
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                ce::probe::RunFor(20);
                break;
            default:
                PostMessageW(dialog, WM_CLOSE, 0, 0);
                ce::probe::RunFor(20);
                break;
        }
        ASSERT_FALSE(IsWindow(dialog)) << "round " << round;
    }
    auto after = ce::probe::LiveObjectsOf(pid);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.menus, before.menus);
    // The extra one is the opening through the menu before the loop: 1000 rounds give 1001 ends,
    // one for each opening.
    EXPECT_EQ(Ends().size(), static_cast<size_t>(kRounds) + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, AboutTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
}  // namespace ui_test
