// The live window's mouse: input of any speed becomes reports the mouse could send, with
// nothing lost and nothing piling up.
#include "tools/handheld/mouse_feed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using handheld::FeedReport;
using handheld::MouseFeed;

// Takes reports until Next yields nothing, so a test sees the whole sequence and can then check
// the emptied feed. The cap turns a feed that never runs dry into a failed size check instead of a
// hang.
std::vector<FeedReport> DrainAll(MouseFeed& feed) {
    std::vector<FeedReport> out;
    while (auto r = feed.Next()) {
        out.push_back(*r);
        if (out.size() > 100000) break;  // a feed that never empties
    }
    return out;
}

TEST(MouseFeed, MotionMergesBetweenReportsAndNoReportCarriesMoreThanItsBytes) {
    struct Case {
        std::vector<std::pair<int, int>> moves;
        int reports;  // what the merged motion needs at 127 counts a report
    };
    // The axis with the larger total sets the number of reports. The fourth case sums to (-400,
    // 10): 400 / 127 is a little over 3, so four reports, and the 10 on the other axis rides along
    // in them.
    const Case cases[] = {
        {{{1, 0}, {1, 0}, {1, 0}}, 1},
        {{{127, -127}}, 1},
        {{{128, 0}}, 2},
        {{{-300, 5}, {-100, 5}}, 4},
        {{{50, 50}, {-50, -50}}, 0},  // back where it started: nothing to send
    };
    for (const Case& c : cases) {
        MouseFeed feed;
        int dx = 0, dy = 0;
        for (auto [x, y] : c.moves) {
            feed.Move(x, y);
            dx += x;
            dy += y;
        }
        auto reports = DrainAll(feed);
        EXPECT_EQ(static_cast<int>(reports.size()), c.reports);
        int sx = 0, sy = 0;
        for (const auto& r : reports) {
            EXPECT_LE(std::abs(r.dx), 127);
            EXPECT_LE(std::abs(r.dy), 127);
            EXPECT_EQ(r.buttons, 0u);
            sx += r.dx;
            sy += r.dy;
        }
        // Splitting must conserve motion: the signed sums over the reports equal the sums fed in,
        // so a rounding loss or a wrong sign on either axis shows here.
        EXPECT_EQ(sx, dx);
        EXPECT_EQ(sy, dy);
        EXPECT_TRUE(feed.Idle());
    }
}

TEST(MouseFeed, ABurstOfAThousandMotionsIsMergedNotQueued) {
    MouseFeed feed;
    for (int i = 0; i < 1000; ++i) feed.Move(3, -2);
    EXPECT_EQ(feed.WaitingChanges(), 0u);
    // Counts add up over both axes without sign: 1000 * 3 across plus 1000 * 2 down is 5000.
    // Motion does not count as a waiting change.
    EXPECT_EQ(feed.WaitingCounts(), 5000);
    auto reports = DrainAll(feed);
    EXPECT_EQ(reports.size(), 24u);  // 3000 counts at 127 a report
    int sx = 0, sy = 0;
    for (const auto& r : reports) {
        sx += r.dx;
        sy += r.dy;
    }
    EXPECT_EQ(sx, 3000);
    EXPECT_EQ(sy, -2000);
}

TEST(MouseFeed, AButtonChangeComesAfterTheMotionBeforeItAndBeforeTheMotionAfterIt) {
    MouseFeed feed;
    feed.Move(200, 0);
    feed.Press(0, true);
    feed.Move(0, 30);
    feed.Press(0, false);
    feed.Turn(2);
    auto reports = DrainAll(feed);
    // The trace: 200 splits into 127 and 73, and the press shares the report with the 73. The 30
    // goes out with the release, and the wheel turn follows alone, which makes four.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].dx, 127);
    EXPECT_EQ(reports[0].buttons, 0u);
    EXPECT_EQ(reports[1].dx, 73);  // the rest of the motion, then the press where it ends
    EXPECT_EQ(reports[1].buttons, 0x02u);
    EXPECT_EQ(reports[2].dy, 30);
    EXPECT_EQ(reports[2].buttons, 0x04u);
    EXPECT_EQ(reports[3].wheel, 2);
    EXPECT_EQ(reports[3].buttons, 0u);
}

// Motion may share a report with the button change that follows it, but a wheel turn may not. The
// turn goes out first because it was fed first.
TEST(MouseFeed, AWheelTurnNeverSharesAReportWithAButtonChange) {
    MouseFeed feed;
    feed.Turn(-1);
    feed.Press(1, true);
    auto reports = DrainAll(feed);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].wheel, -1);
    EXPECT_EQ(reports[0].buttons, 0u);
    EXPECT_EQ(reports[1].wheel, 0);
    EXPECT_EQ(reports[1].buttons, 0x08u);
}

// Nothing is drained inside the loop, so 2000 button changes are offered with none taken out. The
// waiting changes must stay within three of the limit all the same, while no motion is lost and no
// button ends up held.
TEST(MouseFeed, ClicksFasterThanReportsStayBoundedAndEndReleased) {
    MouseFeed feed;
    for (int i = 0; i < 1000; ++i) {
        feed.Move(1, 0);
        feed.Press(i % 3, true);
        feed.Press(i % 3, false);
        EXPECT_LE(feed.WaitingChanges(), MouseFeed::kMaxWaitingChanges + 3);
    }
    auto reports = DrainAll(feed);
    int dx = 0;
    bool held[3] = {false, false, false};
    // The buttons field flags changes, not held state. Each button has a press bit and a release
    // bit, two places further up for each next button: button 1 is pressed with 0x08 and released
    // with 0x10.
    const uint32_t down[3] = {0x02, 0x08, 0x20}, up[3] = {0x04, 0x10, 0x40};
    for (const auto& r : reports) {
        dx += r.dx;
        for (int b = 0; b < 3; ++b) {
            if (r.buttons == down[b]) {
                EXPECT_FALSE(held[b]) << "a second press without a release";
                held[b] = true;
            }
            if (r.buttons == up[b]) {
                EXPECT_TRUE(held[b]) << "a release without a press";
                held[b] = false;
            }
        }
    }
    EXPECT_EQ(dx, 1000);  // the motion between the clicks is all there
    for (bool h : held) EXPECT_FALSE(h);
}

TEST(MouseFeed, ReleaseAllLetsGoOfHeldButtonsOnly) {
    MouseFeed feed;
    feed.Press(2, true);
    feed.Press(0, true);
    feed.Press(0, false);
    // Button 0 is already up, so just button 2 is due a release. It joins the queue behind the
    // three changes still waiting, which are sent as they were, and the second call adds nothing.
    feed.ReleaseAll();
    feed.ReleaseAll();  // nothing more to let go
    auto reports = DrainAll(feed);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].buttons, 0x20u);
    EXPECT_EQ(reports[1].buttons, 0x02u);
    EXPECT_EQ(reports[2].buttons, 0x04u);
    EXPECT_EQ(reports[3].buttons, 0x40u);
}

}  // namespace
