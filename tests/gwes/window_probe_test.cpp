// What the probe shows of windows is what the window system holds: each snapshot against the
// API's own answers for the same window.
#include "platform/probe/window_probe.h"

#include <algorithm>

#include "tests/gwes/gwes_fixture.h"

namespace {

using gwes_test::GwesTest;

class WindowProbeTest : public GwesTest {
protected:
    // A missing window is recorded as a failure, and the empty snapshot lets the test go on
    // without reading an empty optional.
    static ce::probe::WindowSnapshot Snap(HWND hwnd) {
        auto s = ce::probe::Window(hwnd);
        EXPECT_TRUE(s.has_value());
        return s.value_or(ce::probe::WindowSnapshot{});
    }
};

TEST_F(WindowProbeTest, ASnapshotHoldsWhatTheApiReports) {
    HWND top = MakeAt(WS_VISIBLE | WS_CAPTION, 10, 20, 200, 150);
    HWND child = MakeAt(WS_CHILD | WS_VISIBLE | WS_DISABLED, 5, 6, 40, 30, top, 1042);
    ASSERT_TRUE(top && child);
    SetWindowTextW(child, u"Pair");
    SetForegroundWindow(top);
    Pump();

    auto t = Snap(top), c = Snap(child);
    EXPECT_EQ(t.hwnd, top);
    EXPECT_TRUE(t.topLevel);
    EXPECT_TRUE(t.foreground);
    EXPECT_TRUE(t.front);
    EXPECT_TRUE(t.visible);
    EXPECT_TRUE(t.enabled);
    EXPECT_EQ(t.className, std::u16string(gwes_test::kTestClass));
    EXPECT_EQ(t.processId, GetCurrentProcessId());
    EXPECT_EQ(t.threadId, GetCurrentThreadId());

    // The child is in front through its parent but is not the foreground window itself, so the two
    // flags differ for it.
    EXPECT_FALSE(c.topLevel);
    EXPECT_EQ(c.parent, top);
    EXPECT_EQ(c.id, 1042u);
    EXPECT_EQ(c.text, u"Pair");
    EXPECT_FALSE(c.enabled);
    EXPECT_TRUE(c.visible);
    EXPECT_TRUE(c.front);  // its top-level window is in front
    EXPECT_FALSE(c.foreground);
    EXPECT_EQ(c.style & WS_DISABLED, static_cast<uint32_t>(WS_DISABLED));
    RECT r{};
    // The child was placed at 5, 6 in its parent's client area, while the snapshot holds screen
    // coordinates. Comparing with GetWindowRect spares the test from working out the size of the
    // parent's caption.
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(c.rect.left, r.left);
    EXPECT_EQ(c.rect.top, r.top);
    EXPECT_EQ(c.rect.right, r.right);
    EXPECT_EQ(c.rect.bottom, r.bottom);

    ShowWindow(top, SW_HIDE);  // a child of a hidden window is hidden too
    Pump();
    EXPECT_FALSE(Snap(child).visible);
    EXPECT_FALSE(Snap(top).foreground);
}

TEST_F(WindowProbeTest, ADestroyedWindowIsNotListed) {
    HWND w = MakeAt(WS_VISIBLE, 0, 0, 50, 50);
    ASSERT_TRUE(w);
    // Takes a fresh list at each call, so the same check serves before and after the destruction.
    auto listed = [&] {
        auto all = ce::probe::Windows();
        return std::any_of(all.begin(), all.end(), [&](const auto& s) { return s.hwnd == w; });
    };
    // Shows that the search can find the window; without this, the negative result below would
    // prove nothing.
    EXPECT_TRUE(listed());
    DestroyWindow(w);
    Pump();
    EXPECT_FALSE(listed());
    // Asking for the one window has to agree with the list: no snapshot, rather than an empty one.
    EXPECT_FALSE(ce::probe::Window(w).has_value());
}

}  // namespace
