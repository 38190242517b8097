// The software cursor, drawn on the device's screen over the desktop's background.
#include "link/cursor.h"

#include <windows.h>

#include <algorithm>

#include "app/pointer_state.h"
#include "app/scale.h"
#include "app/settings.h"
#include "platform/probe/screen_probe.h"
#include "tests/support/device_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using ce::testing::DeviceTest;

// Draws the software cursor through DrawCursor on a real desktop background and reads the screen
// back pixel by pixel. Each drawing is expected to put back what the last cursor covered, save the
// area at the new place and paint the chosen cell of the strip there. Two probe points in the cell
// decide whether the saved area is still valid: if neither shows the saved picture any more,
// something else has repainted the area and it is left alone. All of this works on the global
// PointerState, which the fixture clears before and after each test. The tests cover repainting,
// screen edges, rotation, failed creations and two threads drawing at once.
const std::u16string kTray = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";

// The test parameter is the screen's size, width first. `width_` and `height_` are the size of a
// cell as drawn on that screen.
class CursorTest : public ce::testing::ScreenSizeTest<DeviceTest> {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("TarnbitTray.exe", kTray);
        // The background colour can be sampled only once the desktop exists and has painted, so
        // the order of these steps matters.
        ASSERT_TRUE(ce::probe::RunUntil([] { return GetDesktopWindow() != NULL; }, 1000));
        ce::probe::RunFor(50);  // the desktop has painted its background
        module_ = LoadLibraryW(kTray.c_str());
        ASSERT_TRUE(module_);
        // Starts with no saved area, so the first drawing has nothing to put back.
        memset(&PointerState, 0, sizeof(PointerState));
        PointerState.screenWidth = GetParam().first;
        PointerState.screenHeight = GetParam().second;
        PointerState.cursorStrip = LoadBitmapW(module_, MAKEINTRESOURCE(129));
        ASSERT_TRUE(PointerState.cursorStrip);
        UpdateScaleFactors(GetParam().first, GetParam().second);
        SettingsTable[SLOT_CURSOR].NumVal = 0;
        // Sampled before a cursor is drawn. Later checks treat a pixel of another colour as ink,
        // so they rely on the desktop being this one colour where they look.
        background_ = ce::probe::ScreenPixel(100, 100);
        // A strip cell is 20 by 32; the drawn size is that, scaled for the screen and halved.
        width_ = DRAX(20) / 2;
        height_ = DRAY(32) / 2;
    }
    void TearDown() override {
        if (PointerState.saveDC) {
            // A bitmap cannot be deleted while it is selected into a device context, so the old
            // one goes back in first.
            SelectObject(PointerState.saveDC, PointerState.saveOldBitmap);
            DeleteDC(PointerState.saveDC);
            DeleteObject(PointerState.saveBitmap);
        }
        DeleteObject(PointerState.cursorStrip);
        memset(&PointerState, 0, sizeof(PointerState));
        FreeLibrary(module_);
        DeviceTest::TearDown();
    }
    // Writes the position without taking the cursor lock, so it is used only while no other thread
    // is drawing.
    void MoveTo(LONG x, LONG y) {
        PointerState.x = x;
        PointerState.y = y;
        DrawCursor(&PointerState);
    }
    // The whole screen, row by row: the pixel at (x, y) is at index y * width + x.
    std::vector<COLORREF> Screen() {
        SIZE s = ce::probe::ScreenSize();
        RECT all{0, 0, s.cx, s.cy};
        return ce::probe::ScreenPixels(all);
    }
    // The box of pixels that differ from the background around (x, y).
    RECT Ink(LONG x, LONG y) {
        // Starts inside out, so an area without ink comes back with right still at -1, which the
        // tests use to mean that nothing is drawn.
        RECT box{10000, 10000, -1, -1};
        for (int py = y; py < y + 40; ++py)
            for (int px = x; px < x + 30; ++px)
                if (ce::probe::ScreenPixel(px, py) != background_) {
                    box.left = std::min<LONG>(box.left, px);
                    box.top = std::min<LONG>(box.top, py);
                    // Right and bottom are exclusive: a single differing pixel at (52, 61) gives
                    // the box 52, 61, 53, 62.
                    box.right = std::max<LONG>(box.right, px + 1);
                    box.bottom = std::max<LONG>(box.bottom, py + 1);
                }
        return box;
    }
    HMODULE module_ = NULL;
    COLORREF background_ = 0;
    int width_ = 0;
    int height_ = 0;
};

TEST_P(CursorTest, TheStripHoldsFifteenCursorsOfTwentyByThirtyTwo) {
    BITMAP info{};
    ASSERT_EQ(GetObjectW(PointerState.cursorStrip, sizeof(info), &info), (int)sizeof(info));
    // 15 cells of 20 pixels side by side.
    EXPECT_EQ(info.bmWidth, 300);
    EXPECT_EQ(info.bmHeight, 32);
    EXPECT_EQ(info.bmBitsPixel, 24);
}

TEST_P(CursorTest, EveryCursorLeavesAProbePointTransparentAtThisSize) {
    for (LONG cell = 0; cell < 15; ++cell) {
        SettingsTable[SLOT_CURSOR].NumVal = cell;
        // Five places to a row, so cell 7 goes to x = 40 + 2 * 40 = 120 and y = 60 + 1 * 50 = 110.
        // The spacing is wider than the 30 by 40 area that Ink scans.
        LONG x = 40 + (cell % 5) * 40, y = 60 + (cell / 5) * 50;
        MoveTo(x, y);
        // Ink on a probe point hides what was saved there. At least one of the two has to stay
        // see-through, or the cursor could not be told from a repainted area.
        bool transparent = ce::probe::ScreenPixel(x + width_ - 3, y + 3) == background_ ||
                           ce::probe::ScreenPixel(x + 3, y + height_ - 3) == background_;
        EXPECT_TRUE(transparent) << "cell " << cell;
        RECT ink = Ink(x, y);
        EXPECT_GE(ink.left, x) << "cell " << cell;
        EXPECT_GE(ink.top, y);
        EXPECT_LE(ink.right, x + width_) << "cell " << cell << " is drawn at " << width_ << " wide";
        EXPECT_LE(ink.bottom, y + height_);
        EXPECT_LT(ink.left, ink.right) << "cell " << cell << " paints something";
    }
}

TEST_P(CursorTest, AnUnmovedPointerTouchesNothing) {
    MoveTo(30, 40);
    // Reset after the first drawing, so the counters cover only the repeated one at the same
    // place.
    ce::probe::ResetScreenCounters();
    DrawCursor(&PointerState);
    auto counters = ce::probe::ScreenCounters();
    EXPECT_EQ(counters.bytesRead, 0u);
    EXPECT_EQ(counters.bytesWritten, 0u);
}

TEST_P(CursorTest, MovingOverAStaticScreenLeavesNoTrace) {
    std::vector<COLORREF> before = Screen();
    // Twelve diagonal steps, ending at (156, 204), each of which has to erase the one before.
    for (LONG step = 1; step <= 12; ++step) MoveTo(step * 13, step * 17);
    MoveTo(0, 0);
    // Only the cursor at the corner differs from the screen before the first drawing.
    std::vector<COLORREF> after = Screen();
    SIZE s = ce::probe::ScreenSize();
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
            // The last move left the cursor in the corner, so its cell is the one area allowed to
            // differ.
            if (x < width_ && y < height_) continue;
            ASSERT_EQ(after[y * s.cx + x], before[y * s.cx + x]) << "a trace at " << x << "," << y;
        }
}

// Paints straight onto the screen without telling the pointer state, just as another window would.
void Fill(int x, int y, int w, int h, COLORREF colour) {
    HDC screen = GetDC(NULL);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{x, y, x + w, y + h};
    FillRect(screen, &r, brush);
    DeleteObject(brush);
    ReleaseDC(NULL, screen);
}

TEST_P(CursorTest, AnAreaRepaintedUnderTheCursorIsNotOverwrittenByTheStaleSave) {
    MoveTo(50, 60);
    // Covers the whole cell and so both probe points, which makes the saved area out of date.
    Fill(50, 60, width_, height_, RGB(10, 200, 30));  // the window below repainted everything
    MoveTo(120, 150);
    EXPECT_EQ(ce::probe::ScreenPixel(50 + width_ - 3, 60 + 3), RGB(10, 200, 30));
    EXPECT_EQ(ce::probe::ScreenPixel(50 + 1, 60 + 1), RGB(10, 200, 30));
}

// One probe point that still matches is enough for the saved area to be put back.
TEST_P(CursorTest, APartlyRepaintedAreaIsStillRestored) {
    MoveTo(50, 60);
    // Only the area around the first probe point changed.
    Fill(50 + width_ - 4, 60, 4, 6, RGB(10, 200, 30));
    MoveTo(120, 150);
    EXPECT_EQ(ce::probe::ScreenPixel(50 + 1, 60 + 1), background_) << "the old image is erased";
}

TEST_P(CursorTest, OnlyTheSecondProbeChangedStillRestoresTheArea) {
    MoveTo(50, 60);
    // These 6 by 6 pixels contain the second probe, 3 from the left and 3 from the bottom, while
    // the first stays as it was.
    Fill(50, 60 + height_ - 6, 6, 6, RGB(10, 200, 30));  // around the second probe point only
    MoveTo(120, 150);
    EXPECT_EQ(ce::probe::ScreenPixel(50 + width_ - 2, 60 + 1), background_) << "the old image is erased";
}

// The two probe points are exactly where the cell says: with both of them repainted, nothing
// vouches for the area and the old image stays.
TEST_P(CursorTest, BothProbePointsRepaintedLeaveTheAreaAlone) {
    MoveTo(50, 60);
    RECT before = Ink(50, 60);
    // Makes sure a cursor was drawn at all before the test goes on to look for what is left of it.
    ASSERT_NE(before.right, -1);
    // A single pixel on each probe point: if the drawing looked even one pixel beside them, it
    // would find a match and restore the area.
    Fill(50 + width_ - 3, 60 + 3, 1, 1, RGB(10, 200, 30));
    Fill(50 + 3, 60 + height_ - 3, 1, 1, RGB(10, 200, 30));
    MoveTo(120, 150);
    EXPECT_EQ(ce::probe::ScreenPixel(50 + width_ - 3, 60 + 3), RGB(10, 200, 30));
    EXPECT_EQ(ce::probe::ScreenPixel(50 + 3, 60 + height_ - 3), RGB(10, 200, 30));
    EXPECT_NE(Ink(50, 60).right, -1) << "not copied back";
}

TEST_P(CursorTest, EachCursorIndexDrawsItsOwnCell) {
    std::vector<std::vector<COLORREF>> drawn;
    // The first, a middle and the last cell of the strip.
    for (LONG cell : {0L, 7L, 14L}) {
        SettingsTable[SLOT_CURSOR].NumVal = cell;
        // Moves away and back because a pointer that has not moved is not drawn again, even when
        // the cursor index has changed.
        MoveTo(150, 160);
        MoveTo(50, 60);
        std::vector<COLORREF> image;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) image.push_back(ce::probe::ScreenPixel(50 + x, 60 + y));
        drawn.push_back(image);
    }
    EXPECT_NE(drawn[0], drawn[1]) << "cell 7 is not cell 0";
    EXPECT_NE(drawn[0], drawn[2]) << "cell 14 is not cell 0";
    EXPECT_NE(drawn[1], drawn[2]);
}

TEST_P(CursorTest, ACursorIndexOutsideTheStripDrawsTheFirstCursor) {
    SettingsTable[SLOT_CURSOR].NumVal = 0;
    MoveTo(50, 60);
    std::vector<COLORREF> first;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) first.push_back(ce::probe::ScreenPixel(50 + x, 60 + y));
    // The nearest values on either side of the valid range, 0 to 14.
    for (LONG index : {-1L, 15L}) {
        SettingsTable[SLOT_CURSOR].NumVal = index;
        MoveTo(150, 160);
        MoveTo(50, 60);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                ASSERT_EQ(ce::probe::ScreenPixel(50 + x, 60 + y), first[y * width_ + x]) << index;
    }
}

TEST_P(CursorTest, WithoutASavedAreaTheImageStaysBehind) {
    // The bitmap for the saved area cannot be created during the first drawing, so the second has
    // nothing to put back.
    device().Faults().FailNext("gdi.bitmap");
    MoveTo(50, 60);
    MoveTo(150, 160);
    EXPECT_NE(Ink(50, 60).right, -1) << "the first image was not erased";
}

// Where the cursor cell reaches the screen's edges; a probe point may then lie off the screen.
struct EdgePlace {
    const char* name;
    bool right;   // at the right edge (else the left one, or the middle when !horizontal)
    bool bottom;  // at the bottom edge (else the top one, or the middle when !vertical)
    bool horizontal;
    bool vertical;
};
// Four sides and four corners; a place that touches only one edge sits in the middle along the
// other direction.
const EdgePlace kEdges[] = {
    {"left", false, false, true, false},       {"right", true, false, true, false},
    {"top", false, false, false, true},        {"bottom", false, true, false, true},
    {"top-left", false, false, true, true},    {"top-right", true, false, true, true},
    {"bottom-left", false, true, true, true},  {"bottom-right", true, true, true, true},
};

// The cursor's place for an edge: 4 pixels from the right or bottom edge puts one probe off it.
POINT PlaceAt(const EdgePlace& e, SIZE screen) {
    // On a 240 by 320 screen "left" gives (0, 160) and "bottom-right" gives (236, 316).
    POINT p{screen.cx / 2, screen.cy / 2};
    if (e.horizontal) p.x = e.right ? screen.cx - 4 : 0;
    if (e.vertical) p.y = e.bottom ? screen.cy - 4 : 0;
    return p;
}

TEST_P(CursorTest, AtEveryEdgeARepaintedAreaIsNotOverwrittenByTheStaleSave) {
    SIZE s = ce::probe::ScreenSize();
    const COLORREF page = RGB(255, 255, 255);
    for (const EdgePlace& e : kEdges) {
        // The last round left a white page behind, so the screen goes back to the background
        // before the cursor is placed.
        Fill(0, 0, s.cx, s.cy, background_);
        POINT p = PlaceAt(e, s);
        MoveTo(p.x, p.y);
        Fill(0, 0, s.cx, s.cy, page);  // a new white page opens under the cursor
        MoveTo(s.cx / 3, s.cy / 3);
        // Stops at the screen's edge, since part of the cell may lie beyond it.
        for (int y = p.y; y < std::min<LONG>(p.y + height_, s.cy); ++y)
            for (int x = p.x; x < std::min<LONG>(p.x + width_, s.cx); ++x)
                ASSERT_EQ(ce::probe::ScreenPixel(x, y), page) << e.name << ": a stale patch at " << x << "," << y;
        MoveTo(s.cx / 3 + 1, s.cy / 3);  // the saved area is the page's, not the old screen's
    }
}

TEST_P(CursorTest, AtAnEdgeTheReadableProbeStillErasesTheImageOverAStaticScreen) {
    SIZE s = ce::probe::ScreenSize();
    for (const EdgePlace& e : kEdges) {
        POINT p = PlaceAt(e, s);
        // At the right edge x is 4 short of the width, so the second probe lands on the last
        // column while the first falls outside. At the bottom it is the other way round, and in
        // the bottom-right corner both are off.
        bool probe1On = p.x + width_ - 3 < s.cx && p.y + 3 < s.cy;
        bool probe2On = p.x + 3 < s.cx && p.y + height_ - 3 < s.cy;
        if (!probe1On && !probe2On) continue;  // nothing vouches for the area: it is left alone
        MoveTo(p.x, p.y);
        MoveTo(s.cx / 3, s.cy / 3);
        for (int y = p.y; y < std::min<LONG>(p.y + height_, s.cy); ++y)
            for (int x = p.x; x < std::min<LONG>(p.x + width_, s.cx); ++x)
                ASSERT_EQ(ce::probe::ScreenPixel(x, y), background_) << e.name << ": a trace at " << x << "," << y;
    }
}

// Turns the screen a quarter and tells the pointer state, as the main window does on the
// settings change that follows.
void Rotate() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // Marks the orientation as the one field to apply; the rest of the structure is ignored.
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(NULL, &mode, NULL, 0, NULL), DISP_CHANGE_SUCCESSFUL);
    ce::probe::RunFor(100);  // every window has repainted for the new size
    HDC screen = GetDC(NULL);
    // Read after the turn, so these are the new width and height.
    PointerState.screenWidth = GetDeviceCaps(screen, HORZRES);
    PointerState.screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);
}

TEST_P(CursorTest, ARotationDropsTheSavedAreaOfThePortraitScreen) {
    // A mark under the cell that the landscape screen does not show there.
    const COLORREF mark = RGB(200, 0, 0);
    // A small mark in the middle of the cell gets saved together with the area below the cursor,
    // and so would give away an old save put back later.
    Fill(100 + width_ / 2 - 1, 100 + height_ / 2 - 1, 2, 2, mark);
    MoveTo(100, 100);
    Rotate();
    ASSERT_NE(ce::probe::ScreenSize().cx, GetParam().first) << "the screen turned";
    std::vector<COLORREF> landscape = Screen();
    // The mark is gone from the turned screen, so any return of it would have to come from the
    // saved area.
    ASSERT_EQ(std::count(landscape.begin(), landscape.end(), mark), 0) << "the desktop repainted";

    MoveTo(40, 30);
    std::vector<COLORREF> after = Screen();
    SIZE s = ce::probe::ScreenSize();
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
            // Only the newly drawn cell may differ from the screen as it was after the turn.
            if (x >= 40 && x < 40 + width_ && y >= 30 && y < 30 + height_) continue;
            ASSERT_EQ(after[y * s.cx + x], landscape[y * s.cx + x]) << "a portrait patch at " << x << "," << y;
        }
    EXPECT_NE(Ink(40, 30).right, -1) << "the cursor is drawn at its new place";
}

TEST_P(CursorTest, AfterARotationTheCursorIsDrawnAgainAtItsClampedPlace) {
    SIZE portrait = ce::probe::ScreenSize();
    // On a 240 by 320 screen this is (220, 300), which lies outside once the height has become
    // 240.
    MoveTo(portrait.cx - 20, portrait.cy - 20);  // below the landscape screen's bottom
    Rotate();
    SIZE s = ce::probe::ScreenSize();
    // The drawing of the report that turned the screen: nothing moved, nothing is put back.
    ce::probe::ResetScreenCounters();
    DrawCursor(&PointerState);
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 0u);
    // The drawing gave up the saved area although the pointer had not moved, so a later move
    // cannot paint it back.
    EXPECT_FALSE(PointerState.saveDC) << "the portrait area is dropped";
    std::vector<COLORREF> landscape = Screen();
    // For that example the place becomes (220, 239), the last row that is still on the screen.
    MoveTo(std::min<LONG>(PointerState.x, s.cx - 1), std::min<LONG>(PointerState.y, s.cy - 1));
    EXPECT_NE(Ink(PointerState.x, PointerState.y).right, -1) << "drawn at the clamped place";
    std::vector<COLORREF> after = Screen();
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x)
            if (x < PointerState.x || y < PointerState.y) {
                // The cursor extends right and down from its place, so everything to the left of
                // it or above it must be unchanged.
                ASSERT_EQ(after[y * s.cx + x], landscape[y * s.cx + x]) << "a portrait patch at " << x << "," << y;
            }
}

// Each call of a drawing that creates something, failing in turn: nothing it made stays behind.
struct CreationFault {
    // `call` is only for the failure message; `fault` names the kind of operation and `skip` says
    // how many of them succeed before one fails.
    const char* call;
    const char* fault;
    int skip;
};
const CreationFault kCreationFaults[] = {
    {"GetDC", "gdi.dc", 0},
    {"CreateCompatibleBitmap", "gdi.bitmap", 0},
    {"CreateCompatibleDC for the saved area", "gdi.dc", 1},
    {"CreateCompatibleDC for the strip", "gdi.dc", 2},
};

TEST_P(CursorTest, AFailedCreationLeavesTheProcessesDrawingObjectsAsTheyWere) {
    DWORD self = GetCurrentProcessId();
    for (const CreationFault& f : kCreationFaults) {
        MoveTo(30, 40);
        // The count is taken in the steady state, with one saved area held, because the drawings
        // at the end return to that same state.
        MoveTo(31, 40);  // one saved area exists, as between any two drawings
        size_t before = ce::probe::GdiObjectCount(self);
        device().Faults().FailAfter(f.fault, f.skip);
        MoveTo(60, 70);
        // Removes a fault that was not used up, so it cannot fail one of the recovery drawings
        // below.
        device().Faults().ClearAll();
        MoveTo(90, 100);
        // Two complete drawings after the failed one; an object lost on the way would leave the
        // count higher than before.
        MoveTo(91, 100);
        EXPECT_EQ(ce::probe::GdiObjectCount(self), before) << f.call << " failed";
    }
}

struct Race {
    volatile LONG stop;
};

// Draws again and again from a second thread until `stop` is set. The sleep gives the other thread
// its turn.
DWORD WINAPI Redraw(LPVOID p) {
    auto* race = static_cast<Race*>(p);
    while (!InterlockedCompareExchange(&race->stop, 0, 0)) {
        DrawCursor(&PointerState);
        Sleep(1);
    }
    return 0;
}

TEST_P(CursorTest, DrawingsFromTwoThreadsNeverOverlap) {
    Race race{0};
    HANDLE watchdog = CreateThread(NULL, 0, Redraw, &race, 0, NULL);
    // The pointer still stands at (0, 0), so whatever the second thread has drawn by now lies in
    // the corner that the comparison skips.
    std::vector<COLORREF> before = Screen();
    for (int i = 0; i < 200; ++i) {
        // Both coordinates change under the lock, so the other thread never draws with a new x and
        // an old y.
        LockCursor();
        // Jumps around within 200 by 280 pixels: round 30 gives x = 210 % 200 = 10 and y = 330 %
        // 280 = 50.
        PointerState.x = (i * 7) % 200;
        PointerState.y = (i * 11) % 280;
        UnlockCursor();
        DrawCursor(&PointerState);
        // Sleeping in every third round only varies which of the two threads draws next.
        if (i % 3 == 0) Sleep(1);
    }
    InterlockedExchange(&race.stop, 1);
    // The second thread must have ended before the final move and the comparison, or it could
    // still be drawing during them.
    WaitForSingleObject(watchdog, INFINITE);
    CloseHandle(watchdog);
    MoveTo(0, 0);
    std::vector<COLORREF> after = Screen();
    SIZE s = ce::probe::ScreenSize();
    for (int y = 0; y < s.cy; ++y) {
        for (int x = 0; x < s.cx; ++x) {
            if (x >= width_ || y >= height_) {
                ASSERT_EQ(after[y * s.cx + x], before[y * s.cx + x]) << "a trace at " << x << "," << y;
            }
        }
    }
}

// Runs each test once for every portrait screen size; that size is what SetUp reads through
// GetParam.
INSTANTIATE_TEST_SUITE_P(Screens, CursorTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
