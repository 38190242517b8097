// One thread's message queue. Retrieval order: messages sent from other threads first, then
// posted messages in the order they were posted, then the quit request, then input (taps,
// keys), and WM_PAINT last, made up for an invalid window only when nothing else waits.
// No cap: a thread that is busy for seconds finds every report still queued.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ce/user.h"
#include "platform/gwes/keyboard.h"
#include "platform/gwes/message_lane.h"

namespace ce {

class Thread;

// A message sent from another thread; the sender waits for `done` unless it only notifies.
struct SentMessage {
    uint32_t hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notify = false;
};

// A timer of the queue's thread: WM_TIMER for `hwnd` (0: the thread's own) with `id`.
struct QueueTimer {
    uint32_t hwnd = 0;
    UINT id = 0;
    uint64_t interval = 1;
    uint64_t due = 0;  // device time of the next WM_TIMER
    TIMERPROC proc = nullptr;
};

struct MessageFilter {
    uint32_t hwnd = 0;  // 0: every message of the thread
    UINT first = 0;
    UINT last = 0;  // first == last == 0: every message number

    bool Accepts(UINT message) const {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }
};

// Guarded by the kernel lock.
class MessageQueue {
public:
    explicit MessageQueue(Thread* thread) : thread_(thread) {}
    Thread* Owner() const { return thread_; }

    std::deque<std::shared_ptr<SentMessage>> sent;
    MessageLane posted;
    MessageLane input;
    bool quit = false;
    int quitCode = 0;
    std::vector<QueueTimer> timers;
    UINT nextTimerId = 1;  // for timers without a window

    // The thread's own window state.
    uint32_t focus = 0;
    uint32_t active = 0;

    // The keys as of the last key message taken from this queue.
    KeyState keys;

    // The last message retrieved: GetMessagePos and GetMessageTime.
    DWORD lastTime = 0;
    POINT lastPos{};

    // Moves on every change a waiting GetMessage may care about.
    uint64_t changes = 0;
    void Touch() { ++changes; }

private:
    Thread* thread_;
};

}  // namespace ce
