#include "tools/handheld/mouse_feed.h"

#include <algorithm>
#include <cstdlib>

namespace handheld {

namespace {

constexpr int kMaxStep = 127;  // what one report's signed byte carries, kept symmetric

// mouse_event's flags for a button change, as the report's second parameter carries them.
constexpr uint32_t kDown[3] = {0x02, 0x08, 0x20};
constexpr uint32_t kUp[3] = {0x04, 0x10, 0x40};

int ButtonOf(uint32_t change) {
    for (int b = 0; b < 3; ++b)
        if (change == kDown[b] || change == kUp[b]) return b;
    return -1;
}

int Take(int64_t& pending) {
    const int64_t step = std::clamp<int64_t>(pending, -kMaxStep, kMaxStep);
    pending -= step;
    return static_cast<int>(step);
}

}  // namespace

void MouseFeed::Move(int dx, int dy) {
    open_.dx += dx;
    open_.dy += dy;
}

void MouseFeed::Turn(int notches) {
    open_.wheel += notches;
}

void MouseFeed::Press(int button, bool pressed) {
    if (button < 0 || button > 2 || held_[button] == pressed) return;  // no change the device would see
    held_[button] = pressed;
    const uint32_t change = pressed ? kDown[button] : kUp[button];
    if (changes_.size() >= kMaxWaitingChanges) {
        // Full: this change undoes the newest waiting one of its button, so both go.
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
            if (ButtonOf(it->change) != button) continue;
            auto at = std::next(it).base();
            Segment& after = std::next(at) == changes_.end() ? open_ : *std::next(at);
            after.dx += at->dx;
            after.dy += at->dy;
            after.wheel += at->wheel;
            changes_.erase(at);
            return;
        }
    }
    open_.change = change;
    changes_.push_back(open_);
    open_ = Segment{};
}

void MouseFeed::ReleaseAll() {
    for (int b = 0; b < 3; ++b) Press(b, false);
}

std::optional<FeedReport> MouseFeed::Next() {
    Segment& head = changes_.empty() ? open_ : changes_.front();
    if (head.dx == 0 && head.dy == 0 && head.wheel == 0 && head.change == 0) return std::nullopt;
    FeedReport report;
    report.dx = Take(head.dx);
    report.dy = Take(head.dy);
    report.wheel = Take(head.wheel);
    // The change rides with the last of the motion before it, never with a wheel turn, which
    // the program would handle in its place.
    if (head.change && head.dx == 0 && head.dy == 0 && head.wheel == 0 && report.wheel == 0) {
        report.buttons = head.change;
        changes_.pop_front();
    }
    return report;
}

bool MouseFeed::Idle() const {
    return changes_.empty() && open_.dx == 0 && open_.dy == 0 && open_.wheel == 0;
}

int64_t MouseFeed::WaitingCounts() const {
    int64_t total = std::abs(open_.dx) + std::abs(open_.dy) + std::abs(open_.wheel);
    for (const Segment& s : changes_) total += std::abs(s.dx) + std::abs(s.dy) + std::abs(s.wheel);
    return total;
}

}  // namespace handheld
