/*
 * Passes input from the window to the device thread, and frames and status back, with one mutex
 * guarding all of it. Mouse motion, wheel and buttons go into the MouseFeed, while stylus, key and
 * switch commands wait in a queue in the order they were posted. Frames and status are not queued:
 * a newer one overwrites the last. Each method takes the lock itself, and std::mutex can't be
 * locked twice by one thread, so these methods must not call one another.
 */
#include "tools/handheld/live_bridge.h"

namespace handheld {

void LiveBridge::Move(int dx, int dy) {
    std::lock_guard lock(mutex_);
    feed_.Move(dx, dy);
}

void LiveBridge::Turn(int notches) {
    std::lock_guard lock(mutex_);
    feed_.Turn(notches);
}

void LiveBridge::Press(int button, bool pressed) {
    std::lock_guard lock(mutex_);
    feed_.Press(button, pressed);
}

void LiveBridge::ReleaseButtons() {
    std::lock_guard lock(mutex_);
    feed_.ReleaseAll();
}

bool LiveBridge::Post(const LiveCommand& command) {
    std::lock_guard lock(mutex_);
    // Only the last waiting command is considered, so a move never jumps over a press or a
    // release: down, move A, move B, up becomes down, move B, up. This comes before the size
    // check, so such a move is accepted even when the queue is full.
    if (command.kind == LiveCommand::Kind::StylusMove && !commands_.empty() &&
        commands_.back().kind == LiveCommand::Kind::StylusMove) {
        commands_.back() = command;
        return true;
    }
    if (commands_.size() >= kMaxCommands) return false;
    commands_.push_back(command);
    return true;
}

void LiveBridge::RequestStop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
}

bool LiveBridge::TakeFrame(LiveFrame& into) const {
    std::lock_guard lock(mutex_);
    // Serials of published frames start at 1, so a reader with a default LiveFrame gets the first
    // one, and false before there is any.
    if (frame_.serial <= into.serial) return false;
    into = frame_;
    return true;
}

LiveStatus LiveBridge::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool LiveBridge::StopRequested() const {
    std::lock_guard lock(mutex_);
    // Nothing sets the flag back, so a stop request holds for the bridge's lifetime.
    return stop_;
}

std::vector<LiveCommand> LiveBridge::TakeCommands() {
    std::lock_guard lock(mutex_);
    // Copying and clearing under one lock means a command posted meanwhile lands in the next batch
    // and isn't lost.
    std::vector<LiveCommand> taken(commands_.begin(), commands_.end());
    commands_.clear();
    return taken;
}

std::optional<FeedReport> LiveBridge::NextReport() {
    std::lock_guard lock(mutex_);
    return feed_.Next();
}

bool LiveBridge::FeedIdle() const {
    std::lock_guard lock(mutex_);
    return feed_.Idle();
}

void LiveBridge::Publish(LiveFrame frame) {
    std::lock_guard lock(mutex_);
    // The caller's serial is ignored. The new one is derived before the move below overwrites the
    // frame that holds the old one.
    frame.serial = frame_.serial + 1;
    frame_ = std::move(frame);
}

void LiveBridge::Publish(const LiveStatus& status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

}  // namespace handheld
