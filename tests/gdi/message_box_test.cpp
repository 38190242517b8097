// MessageBoxW: a modal, owned box window, answered by the probe or by a tap, with its loop
// still serving the calling thread.
#include <atomic>

#include "platform/probe/message_box_probe.h"
#include "tests/gdi/gdi_fixture.h"
#include "tests/support/last_error.h"
#include "tests/support/stylus.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::Hook;

// Opens message boxes and checks both what the caller gets back and what happens to its windows
// meanwhile. The simple tests queue an answer through the probe first, since MessageBoxW blocks
// the thread that calls it. The owned-box tests make the call on a second thread instead, wait
// until the probe sees the box, and answer it from the test thread. The two threads share one
// Caller record, which the window hook and the calling thread fill in and the tests read. TearDown
// drops leftover queued answers before the device goes away.
class MessageBoxTest : public GdiTest {
protected:
    void TearDown() override {
        ce::probe::ClearQueuedMessageBoxAnswers();
        GdiTest::TearDown();
    }
};

struct QueuedCase {
    UINT style;
    std::vector<int> queued;
    int want;
};

class QueuedAnswerTest : public MessageBoxTest, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedAnswerTest, AnAnswerSaidBeforeTheBoxIsItsAnswer) {
    const QueuedCase& c = GetParam();
    // Queuing IDOK succeeds even ahead of an MB_YESNO box: the style is not known yet, so whether
    // the box offers the answer is settled later.
    for (int a : c.queued) ASSERT_TRUE(ce::probe::AnswerNextMessageBox(a));
    EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", c.style), c.want);
    EXPECT_TRUE(ce::probe::OpenMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Styles, QueuedAnswerTest,
    ::testing::Values(QueuedCase{MB_OK, {IDOK}, IDOK},
                      QueuedCase{MB_OKCANCEL | MB_ICONINFORMATION, {IDOK}, IDOK},
                      QueuedCase{MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST, {IDCANCEL}, IDCANCEL},
                      QueuedCase{MB_YESNO, {IDNO}, IDNO},
                      // an answer the box does not offer is dropped
                      QueuedCase{MB_YESNO, {IDOK, IDYES}, IDYES}));

TEST_F(MessageBoxTest, EachBoxIsTracedWhenItClosesAndIsARealWindow) {
    // Answers are used in the order they were queued: IDCANCEL goes to the first box and IDOK to
    // the second.
    ce::probe::AnswerNextMessageBox(IDCANCEL);
    ce::probe::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"First", u"One", MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST),
              IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Second", nullptr, MB_OK), IDOK);
    auto boxes = device().TraceLog().EventsNamed("messagebox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text("text"), "First");
    EXPECT_EQ(boxes[0].Text("caption"), "One");
    // MB_OKCANCEL 0x1, MB_ICONINFORMATION 0x40 and MB_TOPMOST 0x40000 add up to 0x40041.
    EXPECT_EQ(boxes[0].Number("style"), 0x40041);
    EXPECT_EQ(boxes[0].Number("answer"), IDCANCEL);
    EXPECT_EQ(boxes[1].Text("caption"), "Error");  // the device's caption for none
    EXPECT_EQ(boxes[1].Number("answer"), IDOK);
    std::vector<std::string> ops;
    for (const auto& e : device().TraceLog().EventsNamed("window"))
        if (e.Text("class") == "MessageBoxWindow") ops.push_back(e.Text("op") + ":" + e.Text("title"));
    EXPECT_EQ(ops, (std::vector<std::string>{"show:One", "foreground:One", "destroy:One", "show:Error",
                                             "foreground:Error", "destroy:Error"}));
}

TEST_F(MessageBoxTest, BadStylesAndOwnersAreRefused) {
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 0x0000000F), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MessageBoxW(HWND(0x5550u), u"x", u"y", MB_OK), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_WINDOW_HANDLE);
    // 42 is refused on queuing, unlike a real button id that a particular box merely does not
    // offer.
    EXPECT_FALSE(ce::probe::AnswerNextMessageBox(42));
    EXPECT_FALSE(ce::probe::AnswerMessageBox(IDOK));  // none open
}

// A thread of the test's process that owns a window and shows a box over it.
struct Caller {
    UINT style = MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST;
    HWND owner{};
    // -1 means MessageBoxW has not returned yet; its results are a button id, or 0 on failure, so
    // the two cannot be confused.
    std::atomic<int> answer{-1};
    std::atomic<int> sentWhileOpen{0};
    std::atomic<int> postedWhileOpen{0};
    std::atomic<int> postedAfter{0};
    std::atomic<int> timersWhileOpen{0};
    std::atomic<uint64_t> firstTimerAt{0};
    // Splits the WM_APP messages into those handled during the box's loop and those left for the
    // thread's own loop afterwards.
    std::atomic<bool> boxReturned{false};
};

// Runs the box on its own thread so that the test thread stays free to answer it. The loop after
// the box handles whatever is still queued, which is how `postedAfter` would count a message the
// box failed to dispatch. PeekMessageW does not wait, so the thread ends once the queue is empty.
DWORD CallerThread(LPVOID parameter) {
    auto* c = static_cast<Caller*>(parameter);
    c->owner = CreateWindowExW(0, gdi_test::kPlainClass, u"Owner", WS_VISIBLE, 0, 26, 240, 294, nullptr,
                               nullptr, nullptr, nullptr);
    c->answer = MessageBoxW(c->owner, u"Failed to turn Bluetooth on", u"Bluetooth off", c->style);
    c->boxReturned = true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return 0;
}

class OwnedBoxTest : public MessageBoxTest {
protected:
    void SetUp() override {
        MessageBoxTest::SetUp();
        Hook() = [this](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            bool open = !ce::probe::OpenMessageBoxes().empty();
            if (m == WM_USER && open) ++caller.sentWhileOpen;
            if (m == WM_APP) ++(caller.boxReturned ? caller.postedAfter : caller.postedWhileOpen);
            // The checks of `open` and the timer id come before the increment, so other timers are
            // not counted. An old value of 0 marks the first tick, whose time is kept.
            if (m == WM_TIMER && open && wp == 5 && caller.timersWhileOpen++ == 0)
                caller.firstTimerAt = ce::probe::Now();
            if (m == WM_USER) return 7;
            return std::nullopt;
        };
        thread = CreateThread(nullptr, 0, CallerThread, &caller, 0, nullptr);
        ASSERT_TRUE(thread);
        ASSERT_TRUE(ce::probe::RunUntil([] { return ce::probe::OpenMessageBoxes().size() == 1; }, 1000));
        box = ce::probe::OpenMessageBoxes()[0];
    }
    void TearDown() override {
        // A box that a test left open is answered here, or the wait below would run to its limit;
        // with none open the call just returns false. The thread should end before the base
        // TearDown clears the hook and shuts the device down, since it uses both.
        ce::probe::AnswerMessageBox(IDOK);
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        MessageBoxTest::TearDown();
    }
    bool Closed() { return caller.answer != -1; }

    Caller caller;
    HANDLE thread{};
    ce::probe::MessageBoxView box;
};

TEST_F(OwnedBoxTest, TheOwnerIsDisabledUntilTheBoxIsAnswered) {
    EXPECT_EQ(box.text, u"Failed to turn Bluetooth on");
    EXPECT_EQ(box.caption, u"Bluetooth off");
    EXPECT_EQ(box.style, 0x40041u);
    EXPECT_EQ(box.owner, caller.owner);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_EQ(GetWindow(box.hwnd, GW_OWNER), caller.owner);
    EXPECT_TRUE(IsWindowVisible(box.hwnd));
    EXPECT_EQ(GetForegroundWindow(), box.hwnd);
    EXPECT_TRUE(GetWindowLongW(box.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(IsWindowEnabled(caller.owner));
    // Unanswered, it waits however long it takes.
    ce::probe::RunFor(60000);
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(ce::probe::AnswerMessageBox(box.hwnd, IDYES));  // not one of its buttons
    ASSERT_TRUE(ce::probe::AnswerMessageBox(box.hwnd, IDCANCEL));
    ASSERT_TRUE(ce::probe::RunUntil([&] { return Closed(); }, 1000));
    EXPECT_EQ(caller.answer, IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(caller.owner));
    EXPECT_FALSE(IsWindow(box.hwnd));
    EXPECT_EQ(GetForegroundWindow(), caller.owner);
}

// The box's loop is modal: the thread's other windows go on receiving what is sent and posted
// to them, and their timers, while the box waits for its answer.
TEST_F(OwnedBoxTest, ItsLoopDispatchesEveryMessageOfTheThread) {
    // SendMessageW waits for the owner's reply, so the count can be read at once. PostMessageW
    // returns without waiting, hence the RunFor before its count is read.
    EXPECT_EQ(SendMessageW(caller.owner, WM_USER, 0, 0), 7);
    EXPECT_EQ(caller.sentWhileOpen, 1);
    PostMessageW(caller.owner, WM_APP, 0, 0);
    ce::probe::RunFor(100);
    EXPECT_EQ(caller.postedWhileOpen, 1);
    uint64_t set = ce::probe::Now();
    ASSERT_EQ(SetTimer(caller.owner, 5, 300, nullptr), 5u);
    // Ticks fall 300, 600 and 900 ms after SetTimer; the next, at 1200, lies beyond this run,
    // which gives 3.
    ce::probe::RunFor(1000);
    EXPECT_EQ(caller.timersWhileOpen, 3) << "every 300 ms of device time";
    EXPECT_EQ(caller.firstTimerAt - set, 300u);
    EXPECT_TRUE(KillTimer(caller.owner, 5));
    EXPECT_FALSE(KillTimer(caller.owner, 5));
    ce::probe::RunFor(1000);
    EXPECT_EQ(caller.timersWhileOpen, 3);
    // An answer for the next box also serves one that is already open.
    ASSERT_TRUE(ce::probe::AnswerNextMessageBox(IDOK));
    ASSERT_TRUE(ce::probe::RunUntil([&] { return Closed(); }, 1000));
    EXPECT_EQ(caller.answer, IDOK);
    EXPECT_EQ(caller.postedAfter, 0) << "nothing was left queued behind the box";
}

TEST_F(OwnedBoxTest, ATapOnAButtonAnswersIt) {
    // The buttons are painted in the button face colour: the rightmost one is Cancel.
    RECT r{};
    GetWindowRect(box.hwnd, &r);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    POINT cancel{-1, -1};
    ASSERT_TRUE(ce::probe::RunUntil(
        [&] {
            // Rows run downwards and columns from the right, so the first match is the topmost,
            // rightmost pixel in the face colour. Moving 2 pixels left and 2 down puts the tap
            // inside the button instead of on its edge. The search repeats until the box has been
            // painted.
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.right - 1; x >= r.left; --x)
                    if (Pixel(x, y) == face) {
                        cancel = POINT{x - 2, y + 2};
                        return true;
                    }
            return false;
        },
        1000));
    ce::testing::TapAt(cancel.x, cancel.y);
    ASSERT_TRUE(ce::probe::RunUntil([&] { return Closed(); }, 1000));
    EXPECT_EQ(caller.answer, IDCANCEL);
}

}  // namespace
