// What the person does with the computer's mouse, turned into the Bluetooth mouse's reports:
// motion and wheel turns are summed between reports, and each report carries at most what
// its signed bytes hold, the rest waiting for the next. Button changes keep their order and
// their place among the motion: the motion made before a press reaches the device before it.
// Nothing is dropped and the backlog stays a few counters, however fast the input comes.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace handheld {

struct FeedReport {
    int dx = 0, dy = 0, wheel = 0;
    uint32_t buttons = 0;  // one button change as its mouse_event flag, or 0
};

class MouseFeed {
public:
    // At most this many button changes wait; a change beyond it merges with the last press
    // and release of that button (a click the device cannot tell from a longer one).
    static constexpr size_t kMaxWaitingChanges = 64;

    void Move(int dx, int dy);
    void Turn(int notches);                    // positive: up
    void Press(int button, bool pressed);      // 0 left, 1 right, 2 middle
    void ReleaseAll();                         // every button the device holds pressed goes up
    std::optional<FeedReport> Next();          // the next report, or nothing when idle
    bool Idle() const;
    // What waits, for the title and the tests: counts not yet sent and button changes.
    int64_t WaitingCounts() const;
    size_t WaitingChanges() const { return changes_.size(); }

private:
    // Motion made before a button change, then the change itself.
    struct Segment {
        int64_t dx = 0, dy = 0, wheel = 0;
        uint32_t change = 0;  // 0 for the open segment at the end
    };
    Segment& Open();

    std::deque<Segment> changes_;  // closed segments, each ending with its change
    Segment open_;                 // motion since the last change
    bool held_[3] = {false, false, false};  // as the device will see it once all is sent
};

}  // namespace handheld
