// Messages as programs see them: retrieving, posting, sending, dispatching, registered
// message numbers and the beep.
#include <algorithm>

#include "ce/user.h"
#include "platform/crt/fold_case.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"

using namespace ce;

namespace {

constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr uint32_t kBroadcast = 0xFFFF;

// Copies out the first message in the lane that passes both the number and the window filter,
// skipping the others without disturbing their order. Without `remove` it stays in place, and the
// next call with the same filter can find it again.
bool Take(WindowSystem& ws, MessageLane& lane, const MessageFilter& filter, bool remove, MSG* out) {
    for (size_t i = 0; i < lane.size(); ++i) {
        const MSG& m = lane[i];
        if (!filter.Accepts(m.message) || !ws.MatchesWindow(m.hwnd.value, filter)) continue;
        *out = m;
        if (remove) lane.erase(i);
        return true;
    }
    return false;
}

// A bad window is kept apart from an empty queue because GetMessageW must return -1 for it;
// PeekMessageW turns both into FALSE.
enum class Retrieved { kNothing, kMessage, kBadWindow };

// One pass over the queue in its order; waits (through the scheduler) when asked to and
// nothing is there. Messages sent from other threads are handled on the way. A filter
// window that does not exist (or no longer does) can never be matched.
Retrieved Retrieve(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags, bool wait) {
    auto& ws = Gwes();
    Thread& self = Self();
    MessageFilter filter{hwnd.value, first, last};
    bool remove = (flags & PM_REMOVE) != 0;
    // Handles 0 and 0xFFFFFFFF name no particular window, so there is nothing to look up for them.
    bool windowFilter = filter.hwnd != 0 && filter.hwnd != 0xFFFFFFFFu;
    auto lock = ws.Lock();
    auto q = ws.QueueOf(self);
    for (;;) {
        // Checked on each pass, not just once, because the window may be destroyed while this
        // thread waits or handles a sent message.
        if (windowFilter && !ws.Find(filter.hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return Retrieved::kBadWindow;
        }
        // Sent messages come before everything else, even for a peek that removes nothing.
        // Handling one can change the queue or the filter window, so the pass starts again from
        // the top.
        if (!q->sent.empty()) {
            ws.RunSent(lock, *q);
            continue;
        }
        bool got = Take(ws, q->posted, filter, remove, out);
        // Quitting is a flag, not a queued message, so it is reported only when no posted message
        // matches: one posted after PostQuitMessage still comes out first. A filter for a
        // particular window never sees it, and the flag stays set until a call that removes.
        if (!got && q->quit && filter.Accepts(WM_QUIT) && (filter.hwnd == 0 || filter.hwnd == 0xFFFFFFFFu)) {
            *out = ws.MakeMsg(0, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, ws.stylus.pos);
            if (remove) q->quit = false;
            got = true;
        }
        if (!got && Take(ws, q->input, filter, remove, out)) {
            got = true;
            bool key = out->message == WM_KEYDOWN || out->message == WM_KEYUP ||
                       out->message == WM_SYSKEYDOWN || out->message == WM_SYSKEYUP;
            // Of the four key messages the releases have odd numbers (0x101, 0x105), so the low
            // bit means up. The thread's key state moves on only when the message is removed;
            // otherwise GetKeyState would run ahead of the key being handled.
            if (key && remove) q->keys.Apply(static_cast<int>(out->wParam & 0xFF), out->message & 1);
        }
        // A paint message is made up here when a window needs one, and only after posted messages,
        // quit and input have given nothing.
        if (!got)
            if (uint32_t h = ws.WindowToPaint(self.Id(), filter)) {
                *out = ws.MakeMsg(h, WM_PAINT, 0, 0, ws.stylus.pos);
                got = true;
            }
        // Timers come last, so a busy queue delays them.
        if (!got) got = ws.TakeTimer(*q, filter, remove, out);
        if (got) {
            // GetMessagePos and GetMessageTime report these, and a peek that leaves the message in
            // place updates them too.
            q->lastTime = out->time;
            q->lastPos = out->pt;
            return Retrieved::kMessage;
        }
        if (!wait) return Retrieved::kNothing;
        // The counter is read with the lock held, so the wait ends on any change after this pass.
        // It also ends when the next timer is due, and the loop then goes round to take it.
        uint64_t seen = q->changes;
        ws.Dev().Sched().WaitUntil(
            lock, self, [&] { return q->changes != seen || !q->sent.empty(); }, ws.NextTimerDue(*q, filter),
            {q.get()});
    }
}

// Returns a copy, so the broadcast loops run without the lock and don't depend on the live list.
std::vector<uint32_t> TopLevelWindows(WindowSystem& ws) {
    auto lock = ws.Lock();
    return ws.topLevel;
}

}  // namespace

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A waiting Retrieve never returns kNothing, so past this line `msg` has been filled in.
    if (Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE, true) == Retrieved::kBadWindow) return -1;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Retrieve(msg, hwnd, filterMin, filterMax, remove, false) == Retrieved::kMessage ? TRUE : FALSE;
}

// NULL posts to the calling thread; HWND_BROADCAST to every top-level window.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& ws = Gwes();
    if (hwnd.value == kBroadcast) {
        // Each window is posted to separately and the results are dropped, so one that has gone by
        // now doesn't fail the broadcast.
        for (uint32_t h : TopLevelWindows(ws)) PostMessageW(HWND(h), message, wParam, lParam);
        return TRUE;
    }
    auto lock = ws.Lock();
    std::shared_ptr<MessageQueue> q;
    if (!hwnd) {
        q = ws.OwnQueue();
    } else {
        auto w = ws.Find(hwnd.value);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = ws.QueueOf(*w->thread);
    }
    ws.Post(*q, ws.MakeMsg(hwnd.value, message, wParam, lParam, ws.stylus.pos));
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& ws = Gwes();
    auto thread = ws.Dev().Processes().FindThread(threadId);
    auto lock = ws.Lock();
    // A finished thread is treated as unknown, as it will never read its queue again.
    if (!thread || thread->finished) {
        SetLastError(kErrorInvalidThreadId);
        return FALSE;
    }
    // The message carries no window, so DispatchMessageW does nothing with it unless it is a timer
    // message with a procedure.
    ws.Post(*ws.QueueOf(*thread), ws.MakeMsg(0, message, wParam, lParam, ws.stylus.pos));
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& ws = Gwes();
    if (hwnd.value == kBroadcast) {
        for (uint32_t h : TopLevelWindows(ws)) ws.Send(h, message, wParam, lParam);
        return 0;
    }
    {
        auto lock = ws.Lock();
        if (!ws.Find(hwnd.value)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    return ws.Send(hwnd.value, message, wParam, lParam);
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& ws = Gwes();
    if (hwnd.value == kBroadcast) {
        for (uint32_t h : TopLevelWindows(ws)) ws.Notify(h, message, wParam, lParam);
        return TRUE;
    }
    {
        auto lock = ws.Lock();
        if (!ws.Find(hwnd.value)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    ws.Notify(hwnd.value, message, wParam, lParam);
    return TRUE;
}

// Sets a flag that Retrieve turns into WM_QUIT. A second call before that replaces the exit code
// and doesn't add another quit.
void PostQuitMessage(int exitCode) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto q = ws.OwnQueue();
    q->quit = true;
    q->quitCode = exitCode;
    q->Touch();
    ws.Dev().Sched().Wake(q.get());
}

LRESULT DispatchMessageW(const MSG* msg) {
    // Here lParam holds the procedure's address. It is called directly, with or without a window,
    // and the window procedure is not run.
    if (msg && msg->message == WM_TIMER && msg->lParam) {  // a timer with a procedure of its own
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    if (!msg || !msg->hwnd) return 0;
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        if (!ws.Find(msg->hwnd.value)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    return ws.CallProc(msg->hwnd.value, msg->message, msg->wParam, msg->lParam);
}

// Device-wide: the same name, in any case, gives every process the same number.
UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string key = FoldCase(name);
    auto& ws = Gwes();
    auto lock = ws.Lock();
    // Known names are looked up before the limit is checked, so they keep working once the numbers
    // up to 0xFFFF are used up.
    if (auto it = ws.registeredMessages.find(key); it != ws.registeredMessages.end()) return it->second;
    if (ws.nextRegisteredMessage > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = ws.nextRegisteredMessage++;
    ws.registeredMessages[key] = id;
    return id;
}

DWORD GetMessagePos() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto q = ws.OwnQueue();
    // x goes in the low word and y in the high word: (10, 20) gives 20 * 65536 + 10 = 1310730.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(q->lastPos.x), static_cast<WORD>(q->lastPos.y)));
}

LONG GetMessageTime() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return static_cast<LONG>(ws.OwnQueue()->lastTime);
}

// Both words report what the queue holds now.
DWORD GetQueueStatus(UINT flags) {
    auto& ws = Gwes();
    Thread& self = Self();
    auto lock = ws.Lock();
    auto q = ws.QueueOf(self);
    UINT now = 0;
    if (!q->sent.empty()) now |= QS_SENDMESSAGE;
    // A pending quit counts as a posted message, though it is not in the lane.
    if (!q->posted.empty() || q->quit) now |= QS_POSTMESSAGE;
    for (size_t i = 0; i < q->input.size(); ++i) {
        const MSG& m = q->input[i];
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            now |= QS_KEY;
        else if (m.message == WM_MOUSEMOVE)
            now |= QS_MOUSEMOVE;
        else
            now |= QS_MOUSEBUTTON;
    }
    if (ws.WindowToPaint(self.Id(), MessageFilter{})) now |= QS_PAINT;
    now &= flags;
    return static_cast<DWORD>(MAKELONG(now, now));
}

// A timer of a window lives on the window's thread; one without a window on the caller's,
// with an id of its own. Setting an existing timer again restarts it.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    std::shared_ptr<MessageQueue> q;
    if (hwnd) {
        auto w = ws.Find(hwnd.value);
        if (!w || !w->thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = ws.QueueOf(*w->thread);
    } else {
        q = ws.OwnQueue();
        // The caller's id is ignored without a window, so each such call makes a new timer.
        // KillTimer needs the returned id, from the same thread.
        id = q->nextTimerId++;
    }
    // An elapse of 0 becomes 1 ms, so a timer is never due at the moment it is set.
    uint64_t interval = std::max<UINT>(elapse, 1);
    uint64_t due = ws.Dev().Clock().NowMs() + interval;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const QueueTimer& t) { return t.hwnd == hwnd.value && t.id == id; });
    // Window and id together identify a timer in the queue; a match is reused and its interval,
    // deadline and procedure are replaced below.
    if (it == q->timers.end()) it = q->timers.insert(q->timers.end(), QueueTimer{hwnd.value, id});
    it->interval = interval;
    it->due = due;
    it->proc = proc;
    q->Touch();
    ws.Dev().Sched().Wake(q.get());  // a waiting thread takes the new deadline
    return hwnd ? id : it->id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    std::shared_ptr<MessageQueue> q;
    if (hwnd) {
        auto w = ws.Find(hwnd.value);
        if (!w || !w->thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = ws.QueueOf(*w->thread);
    } else {
        q = ws.OwnQueue();
    }
    // Nobody is woken: a thread waiting for the old deadline just makes one more pass, finds
    // nothing and waits again.
    size_t removed = std::erase_if(q->timers, [&](const QueueTimer& t) { return t.hwnd == hwnd.value && t.id == id; });
    if (!removed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Makes no sound; the beep is only recorded in the trace, with its type unchecked.
BOOL MessageBeep(UINT type) {
    Gwes().Dev().TraceLog().Record("beep", {{"type", type}});
    return TRUE;
}
