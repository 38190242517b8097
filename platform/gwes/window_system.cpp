/*
 * Keeps the device's windows, their z-order, the message queues, activation and focus, and carries
 * messages between threads. Windows refer to one another by handle and are looked up again through
 * `windows` when needed, so code here copes with a handle that no longer resolves. Work reaches a
 * thread through its queue, followed by a scheduler wake so that a waiting thread looks again. The
 * kernel lock is a plain std::mutex that does not nest: a method that takes it must be called
 * without it. Destroy hides a window, passes the foreground on, sends the last messages and only
 * then lets Remove forget it.
 */
#include "platform/gwes/window_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/controls/standard_classes.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"
#include "platform/programs/ctlpnl.h"
#include "platform/programs/iexplore.h"
#include "platform/programs/shell32.h"

namespace ce {

namespace {

// A child never counts as topmost, even with the style bit set, so the topmost band of a child
// list is empty.
bool IsTopmost(const Window& w) {
    return !w.IsChild() && (w.exStyle & WS_EX_TOPMOST);
}

}  // namespace

WindowSystem* GwesOrNull() {
    Device* device = Device::CurrentOrNull();
    return device ? device->Windows() : nullptr;
}

// Aborts instead of returning null, so callers use the reference unchecked. Code that can run with
// no current device has to ask GwesOrNull.
WindowSystem& Gwes() {
    WindowSystem* ws = GwesOrNull();
    if (!ws) {
        std::fputs("gwes: a window call was made with no device booted\n", stderr);
        std::abort();
    }
    return *ws;
}

WindowSystem::WindowSystem(Device& device)
    : display(device.Config().screenWidth, device.Config().screenHeight), device_(device) {}

WindowSystem::~WindowSystem() = default;

KernelLock WindowSystem::Lock() {
    return device_.Sched().Lock();
}

void InstallWindowSystem(Device& device) {
    WindowSystem* ws = device.Windows();
    RegisterStandardControls(*ws);
    RegisterShellProgram(device.Processes());
    RegisterControlPanel(device);
    RegisterBrowser(device);
    // The device owns the window system and keeps it until every process has ended.
    device.Processes().AddProcessExitHook([ws](Process& process) { ws->ProcessExiting(process); });
    // Runs at each boot: input and orientation are reset before the shell starts, so the shell
    // begins with the natural orientation and no leftover key or stylus state.
    device.Processes().AddBootHook([ws] {
        ws->Booting();
        StartShell(ws->Dev());
    });
}

void WindowSystem::Booting() {
    auto lock = Lock();
    display.SetOrientation(0);
    stylus = TouchPanel{};
    keys = KeyState{};
}

// --- Lookups ---------------------------------------------------------------------------------

std::shared_ptr<Window> WindowSystem::Find(uint32_t hwnd) const {
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<MessageQueue> WindowSystem::QueueOf(Thread& thread) {
    // operator[] adds an empty slot for a thread seen for the first time, and the next line fills
    // it. The map is keyed by thread id and shares ownership, so a caller's pointer outlives the
    // entry's removal.
    auto& q = queues[thread.Id()];
    if (!q) q = std::make_shared<MessageQueue>(&thread);
    return q;
}

// Unlike QueueOf this never creates a queue, which suits callers that only want to clear or
// inspect what is there.
std::shared_ptr<MessageQueue> WindowSystem::QueueIfAny(uint32_t threadId) {
    auto it = queues.find(threadId);
    return it == queues.end() ? nullptr : it->second;
}

std::shared_ptr<MessageQueue> WindowSystem::OwnQueue() {
    return QueueOf(Self());
}

// Climbs from the window to its root. A parent handle that no longer resolves ends the loop with
// false, so an orphaned child counts as hidden.
bool WindowSystem::IsVisible(const Window& w) const {
    for (const Window* p = &w; p;) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (!p->parent) return true;
        auto parent = Find(p->parent);
        p = parent.get();
    }
    return false;
}

// Looks at the window's own style only. A control in a disabled dialog still reports enabled here,
// so HitTest checks each level as it walks down.
bool WindowSystem::IsEnabled(const Window& w) const {
    return !(w.style & WS_DISABLED);
}

bool WindowSystem::IsDescendant(uint32_t hwnd, uint32_t ancestor) const {
    for (uint32_t h = hwnd; h;) {
        if (h == ancestor) return true;
        auto w = Find(h);
        if (!w) return false;
        h = w->parent;
    }
    return false;
}

uint32_t WindowSystem::TopLevelOf(uint32_t hwnd) const {
    auto w = Find(hwnd);
    // If a parent handle does not resolve, the last window found stands as the top, so the result
    // is 0 only when `hwnd` itself is unknown.
    while (w && w->parent) {
        auto p = Find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : 0;
}

// Recurses with ClientScreenRect up the parent chain, since a child's rect is relative to its
// parent's client area. With a top-level parent at left 10, a left frame inset of 2 and a child at
// left 5, the child's screen left is 10 + 2 + 5 = 17.
RECT WindowSystem::ScreenRect(const Window& w) const {
    if (!w.parent) return w.rect;
    auto parent = Find(w.parent);
    if (!parent) return w.rect;
    RECT client = ClientScreenRect(*parent);
    return RECT{client.left + w.rect.left, client.top + w.rect.top, client.left + w.rect.right,
                client.top + w.rect.bottom};
}

RECT WindowSystem::ClientScreenRect(const Window& w) const {
    RECT r = ScreenRect(w);
    FrameInsets f = FrameOf(w.style, w.exStyle, Scale());
    RECT c{r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one: 4 wide with
    // insets of 3 and 3 gives left 3 and right 1, and right is raised to 3.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

RECT WindowSystem::ClientRect(const Window& w) const {
    RECT c = ClientScreenRect(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// --- Z-order ---------------------------------------------------------------------------------

std::vector<uint32_t>& WindowSystem::SiblingsOf(const Window& w) {
    // The reference returned points into the parent object, which `windows` keeps alive; use it
    // only under the lock and before that parent is removed. A window whose parent does not
    // resolve falls back to the top-level list.
    if (w.parent)
        if (auto parent = Find(w.parent)) return parent->children;
    return topLevel;
}

void WindowSystem::Unlink(const Window& w) {
    auto& list = SiblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

// Followers are direct entries of the top-level list, tied to the owner by handle. Each is taken
// out and put back immediately before the owner, so this must run after the owner has its final
// place. A child window cannot have followers.
void WindowSystem::PlaceFollowers(Window& owner) {
    if (owner.IsChild()) return;
    for (auto& [h, x] : windows) {
        if (x->owner != owner.handle || !x->followsOwner || x->destroying) continue;
        topLevel.erase(std::remove(topLevel.begin(), topLevel.end(), h), topLevel.end());
        topLevel.insert(std::find(topLevel.begin(), topLevel.end(), owner.handle), h);
        // An owner being destroyed counts as hidden, so its followers disappear with it even while
        // its style still says visible.
        bool visible = (owner.style & WS_VISIBLE) && !owner.destroying;
        if (visible == ((x->style & WS_VISIBLE) != 0)) continue;
        if (visible) {
            x->style |= WS_VISIBLE;
            PaintableChanged();
            Invalidate(*x, nullptr, true);
        } else {
            x->style &= ~static_cast<uint32_t>(WS_VISIBLE);
            PaintableChanged();
            // Hiding a follower may uncover whatever lay behind it, so the other visible top-level
            // windows are marked for repainting.
            for (uint32_t other : topLevel)
                if (auto o = Find(other); o && o.get() != x.get() && (o->style & WS_VISIBLE)) Invalidate(*o, nullptr, true);
        }
    }
}

void WindowSystem::Place(Window& w, uint32_t insertAfter) {
    PlaceWithoutFollowers(w, insertAfter);
    PlaceFollowers(w);
}

// Takes the window out of its list first, so placing it again never leaves a duplicate. In the
// top-level list the topmost windows form one unbroken run at the front, and each branch below
// keeps it so.
void WindowSystem::PlaceWithoutFollowers(Window& w, uint32_t insertAfter) {
    auto& list = SiblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    // Finds the first entry past the topmost run, which is also where the frontmost ordinary
    // window belongs. It must be worked out after `w` has left the list, or `w` itself could be
    // counted.
    auto endOfTopmost = [&] {
        auto it = list.begin();
        while (it != list.end()) {
            auto s = Find(*it);
            if (!s || !IsTopmost(*s)) break;
            ++it;
        }
        return it;
    };
    // The special values of SetWindowPos as 32-bit handles: the last two are -1 and -2. Anything
    // else is taken as a sibling's handle.
    const uint32_t kTop = 0, kBottom = 1, kTopmost = 0xFFFFFFFFu, kNoTopmost = 0xFFFFFFFEu;
    if (w.IsChild()) {
        // Children have no topmost band, so both topmost requests simply mean the front of the
        // parent's list.
        if (insertAfter == kTopmost || insertAfter == kNoTopmost) insertAfter = kTop;
    }
    if (insertAfter == kTopmost) {
        w.exStyle |= WS_EX_TOPMOST;
        list.insert(list.begin(), w.handle);
    } else if (insertAfter == kNoTopmost) {
        w.exStyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
        list.insert(endOfTopmost(), w.handle);
    } else if (insertAfter == kTop) {
        list.insert(IsTopmost(w) ? list.begin() : endOfTopmost(), w.handle);
    } else if (insertAfter == kBottom) {
        w.exStyle &=
            ~static_cast<uint32_t>(WS_EX_TOPMOST);  // a window sent to the bottom is no longer topmost
        list.push_back(w.handle);
    } else {
        auto after = std::find(list.begin(), list.end(), insertAfter);
        // An unknown sibling, or the window's own handle (already taken out above), places the
        // window at the front of its band.
        if (after == list.end()) {
            list.insert(IsTopmost(w) ? list.begin() : endOfTopmost(), w.handle);
            return;
        }
        auto at = std::next(after);
        // A window keeps to its band: never behind a non-topmost one if topmost, nor ahead
        // of a topmost one if not.
        auto band = endOfTopmost();
        // With T1, T2, A, B in the list and T1, T2 topmost, an ordinary window asked to go after
        // T1 is moved on to just before A. A topmost window asked to go after A is moved back to
        // that same spot, right behind T2.
        if (!IsTopmost(w) && at < band) at = band;
        if (IsTopmost(w) && at > band) at = band;
        list.insert(at, w.handle);
    }
}

// Scans front to back and settles on the first visible top-level window containing the point, then
// walks down its children. Windows further back are not considered once one is hit, even if that
// one is disabled.
uint32_t WindowSystem::HitTest(POINT screen) const {
    for (uint32_t h : topLevel) {
        auto w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || !PointIn(w->rect, screen)) continue;
        if (!IsEnabled(*w)) return 0;
        // A window that goes with its owner (the soft-key bar) is as disabled as the owner.
        if (w->followsOwner)
            if (auto owner = Find(w->owner); owner && !IsEnabled(*owner)) return 0;
        const Window* at = w.get();
        // Each pass goes down one level and stops when no child takes the point. A point on the
        // frame, outside the client area, belongs to the window itself, so its children are not
        // tried.
        for (bool descended = true; descended;) {
            descended = false;
            if (!PointIn(ClientScreenRect(*at), screen)) break;
            for (uint32_t c : at->children) {
                auto child = Find(c);
                if (!child || !(child->style & WS_VISIBLE) || child->tapThrough ||
                    !PointIn(ScreenRect(*child), screen))
                    continue;
                if (!IsEnabled(*child)) break;  // a disabled control leaves the tap to its parent
                at = child.get();
                descended = true;
                break;
            }
        }
        return at->handle;
    }
    return 0;
}

// The owner comes first, so closing a dialog returns to the window that opened it. The fallback
// scan takes only enabled windows and skips those being destroyed; 0 means nothing can take over.
uint32_t WindowSystem::NextForeground(uint32_t leaving) const {
    if (auto w = Find(leaving); w && w->owner) {
        auto owner = Find(w->owner);
        if (owner && !owner->destroying && (owner->style & WS_VISIBLE)) return owner->handle;
    }
    for (uint32_t h : topLevel) {
        if (h == leaving) continue;
        auto w = Find(h);
        if (w && !w->destroying && (w->style & WS_VISIBLE) && IsEnabled(*w)) return h;
    }
    return 0;
}

// --- Queues ----------------------------------------------------------------------------------

MSG WindowSystem::MakeMsg(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) const {
    MSG m{};
    m.hwnd = HWND(hwnd);
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Message times are the low 32 bits of the millisecond clock and wrap after about 49.7 days,
    // so compare them by unsigned difference.
    m.time = static_cast<DWORD>(device_.Clock().NowMs());
    m.pt = screen;
    return m;
}

void WindowSystem::Post(MessageQueue& queue, const MSG& msg) {
    queue.posted.push_back(msg);
    queue.Touch();
    device_.Sched().Wake(&queue);
}

// Goes into the `input` list, kept apart from the `posted` one that Post fills. The window must
// have a thread, as it is dereferenced unchecked.
void WindowSystem::PostInput(const Window& w, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) {
    auto q = QueueOf(*w.thread);
    q->input.push_back(MakeMsg(w.handle, message, wParam, lParam, screen));
    q->Touch();
    device_.Sched().Wake(q.get());
}

bool WindowSystem::MatchesWindow(uint32_t msgHwnd, const MessageFilter& filter) const {
    if (filter.hwnd == 0) return true;
    if (filter.hwnd == 0xFFFFFFFFu) return msgHwnd == 0;  // (HWND)-1: thread messages only
    // A window filter also accepts messages for the window's descendants, but never thread
    // messages, whose handle is 0.
    return msgHwnd != 0 && IsDescendant(msgHwnd, filter.hwnd);
}

// Picks the timer that has been due longest; on a tie the one earlier in the list wins. `out` is
// written only when the result is true.
bool WindowSystem::TakeTimer(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG* out) {
    if (!filter.Accepts(WM_TIMER)) return false;
    uint64_t now = device_.Clock().NowMs();
    QueueTimer* next = nullptr;
    for (auto& t : queue.timers)
        if (t.due <= now && MatchesWindow(t.hwnd, filter) && (!next || t.due < next->due)) next = &t;
    if (!next) return false;
    *out = MakeMsg(next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), stylus.pos);
    // Counts from now and not from the missed due time, so a late thread gets one message, not a
    // burst. With interval 100, due at 1000 and taken at 1350, the next is due at 1450.
    if (remove) next->due = now + next->interval;
    return true;
}

// Uses the same filter tests as TakeTimer, so a wait ending at this time finds a timer that
// TakeTimer will hand over.
uint64_t WindowSystem::NextTimerDue(const MessageQueue& queue, const MessageFilter& filter) const {
    uint64_t due = Scheduler::kForever;
    if (!filter.Accepts(WM_TIMER)) return due;
    for (const auto& t : queue.timers)
        if (MatchesWindow(t.hwnd, filter)) due = std::min(due, t.due);
    return due;
}

void WindowSystem::SetInvalid(Window& w, bool invalid) {
    // The early return keeps `invalidWindows` exact: invalidating a window twice counts it once,
    // and validating a valid one takes nothing off.
    if (w.invalid == invalid) return;
    w.invalid = invalid;
    PaintableChanged();
    if (invalid)
        ++invalidWindows;
    else
        --invalidWindows;
}

// Returns the lowest matching handle, since `windows` is ordered by handle and not by z-order. A
// "none" is remembered with the current generation, so a change to visibility, parentage,
// `destroying` or `invalid` must call PaintableChanged, or a window needing paint could be passed
// over.
uint32_t WindowSystem::WindowToPaint(uint32_t threadId, const MessageFilter& filter) const {
    if (!filter.Accepts(WM_PAINT) || invalidWindows == 0) return 0;
    const bool wholeThread = filter.hwnd == 0;
    if (wholeThread)
        for (const NothingToPaint& n : nothingToPaint_)
            if (n.threadId == threadId && n.generation == paintableGeneration_) return 0;
    for (const auto& [h, w] : windows)
        if (w->threadId == threadId && w->invalid && !w->destroying && IsVisible(*w) &&
            MatchesWindow(h, filter))
            return h;
    // Only an answer for the whole thread is stored: "none" under a window filter says nothing
    // about the thread's other windows.
    if (wholeThread) {
        NothingToPaint* slot = nullptr;
        for (NothingToPaint& n : nothingToPaint_)
            if (n.threadId == threadId) slot = &n;
        if (!slot) {
            // Slots are reused in turn. With more than eight threads an entry is overwritten,
            // which costs that thread another scan but never gives a wrong answer.
            slot = &nothingToPaint_[nothingToPaintNext_];
            nothingToPaintNext_ = (nothingToPaintNext_ + 1) % nothingToPaint_.size();
        }
        *slot = NothingToPaint{threadId, paintableGeneration_};
    }
    return 0;
}

// A null `clientRect` means the whole client area and marks the window even when that area is
// empty. A given rectangle is clipped first, and one wholly outside the client area changes
// nothing.
void WindowSystem::Invalidate(Window& w, const RECT* clientRect, bool erase) {
    RECT client = ClientRect(w);
    RECT r = client;
    if (clientRect) {
        r = RECT{std::max(clientRect->left, client.left), std::max(clientRect->top, client.top),
                 std::min(clientRect->right, client.right), std::min(clientRect->bottom, client.bottom)};
        if (IsEmpty(r)) return;
    }
    // The old update region is merged only while the window is still invalid. `erase` stays set
    // until TakeUpdate, so a later call without it cannot cancel an earlier request.
    w.update = w.invalid ? UnionRect(w.update, r) : r;
    SetInvalid(w, true);
    w.erase = w.erase || erase;
    if (w.thread) {
        auto q = QueueOf(*w.thread);
        q->Touch();
        device_.Sched().Wake(q.get());
    } else {
        device_.Sched().WakeAll();
    }
}

void WindowSystem::InvalidateTree(Window& w) {
    Invalidate(w, nullptr, true);
    for (uint32_t h : w.children)
        if (auto child = Find(h); child && (child->style & WS_VISIBLE)) InvalidateTree(*child);
}

// --- Calling window procedures ---------------------------------------------------------------

LRESULT WindowSystem::CallProc(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        // The procedure pointer is copied under the lock and called after it is released, because
        // a window procedure may call back into methods that take the lock.
        auto lock = Lock();
        auto w = Find(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(HWND(hwnd), message, wParam, lParam) : 0;
}

// The queue must hold at least one sent message. It is popped before the call, so a procedure that
// waits in turn handles the next message and not this one again. A window gone by now answers 0.
void WindowSystem::RunSent(KernelLock& lock, MessageQueue& queue) {
    auto sm = queue.sent.front();
    queue.sent.pop_front();
    auto w = Find(sm->hwnd);
    WNDPROC proc = w ? w->proc : nullptr;
    lock.unlock();
    LRESULT result = 0;
    try {
        if (proc) result = proc(HWND(sm->hwnd), sm->message, sm->wParam, sm->lParam);
    } catch (...) {
        // An exception still completes the message, so the sender is not left waiting; the lock is
        // held again before it leaves, as callers expect.
        lock.lock();
        sm->done = true;
        device_.Sched().Wake(sm.get());
        throw;
    }
    lock.lock();
    sm->result = result;
    sm->done = true;
    device_.Sched().Wake(sm.get());
}

// Across threads, the message goes into the target's `sent` list and this thread waits for `done`.
// If A sends to B and B's procedure sends back to A, A wakes, runs B's message through RunSent,
// and B can then finish and answer A.
LRESULT WindowSystem::Send(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Thread* self = CurrentThread();
    auto lock = Lock();
    auto w = Find(hwnd);
    if (!w) return 0;
    Thread* target = w->thread;
    if (!self || target == self || !target || target->finished) {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc ? proc(HWND(hwnd), message, wParam, lParam) : 0;
    }
    // Both queues and the message are held by shared pointers, so they stay valid through the wait
    // even if ProcessExiting drops a queue from the map.
    auto mine = QueueOf(*self);
    auto theirs = QueueOf(*target);
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    theirs->sent.push_back(sm);
    theirs->Touch();
    device_.Sched().Wake(theirs.get());
    for (;;) {
        // The target's end wakes every waiter.
        device_.Sched().WaitUntil(
            lock, *self, [&] { return sm->done || !mine->sent.empty() || target->finished; },
            Scheduler::kForever, {sm.get(), mine.get()});
        // Messages sent to this thread meanwhile are handled before the answer is taken, so
        // a thread that sends back while answering is never left waiting.
        if (!mine->sent.empty()) {
            RunSent(lock, *mine);
            continue;
        }
        if (sm->done) return sm->result;
        // The target thread ended without answering.
        theirs->sent.erase(std::remove(theirs->sent.begin(), theirs->sent.end(), sm), theirs->sent.end());
        return 0;
    }
}

void WindowSystem::Notify(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Thread* self = CurrentThread();
    auto lock = Lock();
    auto w = Find(hwnd);
    if (!w) return;
    Thread* target = w->thread;
    if (!self || target == self || !target || target->finished) {
        WNDPROC proc = w->proc;
        lock.unlock();
        if (proc) proc(HWND(hwnd), message, wParam, lParam);
        return;
    }
    // The queue alone keeps this message alive, as no sender waits on it. RunSent handles it like
    // any other and its result goes unread.
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->notify = true;
    auto theirs = QueueOf(*target);
    theirs->sent.push_back(sm);
    theirs->Touch();
    device_.Sched().Wake(theirs.get());
}

// --- Activation and focus --------------------------------------------------------------------

void WindowSystem::TraceWindow(uint32_t hwnd, const char* op) {
    std::u16string title, cls;
    {
        // Copies the strings under the lock and records after releasing it. A window without a
        // class is recorded with an empty class name.
        auto lock = Lock();
        auto w = Find(hwnd);
        if (!w) return;
        title = w->title;
        cls = w->cls ? w->cls->name : std::u16string();
    }
    device_.TraceLog().Record("window", {{"title", title}, {"class", cls}, {"op", op}, {"hwnd", hwnd}});
}

// A thread whose window stops being the foreground one loses its keyboard focus too
// (WM_KILLFOCUS after WM_ACTIVATE); it gets it back when one of its windows is activated.
void WindowSystem::Activate(uint32_t hwnd) {
    uint32_t old = 0, lostFocus = 0;
    {
        auto lock = Lock();
        if (hwnd && !Find(hwnd)) return;
        old = foreground;
        if (old == hwnd) return;
        // All foreground, active and focus state changes under one lock before any message goes
        // out, so a procedure that asks during WM_ACTIVATE already sees the new foreground window.
        foreground = hwnd;
        auto leaving = Find(old);
        auto arriving = Find(hwnd);
        if (leaving && leaving->thread)
            if (auto q = QueueIfAny(leaving->threadId)) {
                if (q->active == old) q->active = 0;
                // Focus is kept when the foreground moves between two windows of the same thread;
                // only a change of thread, or no successor, clears it.
                if (!arriving || arriving->thread != leaving->thread) {
                    lostFocus = q->focus;
                    q->focus = 0;
                }
            }
        if (arriving && arriving->thread) QueueOf(*arriving->thread)->active = hwnd;
        if (auto watcher = Find(foregroundWatcher); watcher && watcher->thread)
            Post(*QueueOf(*watcher->thread), MakeMsg(watcher->handle, kForegroundChanged, 0, 0, stylus.pos));
    }
    if (hwnd) TraceWindow(hwnd, "foreground");
    // The messages use Notify and not Send, so a busy window on another thread cannot hold up
    // activation.
    if (old) Notify(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(hwnd));
    if (lostFocus) Notify(lostFocus, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    if (hwnd) Notify(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old));
}

uint32_t WindowSystem::BringForward(uint32_t hwnd, bool withOwned) {
    auto lock = Lock();
    auto w = Find(hwnd);
    if (!w) return 0;
    Place(*w, 0);
    if (!withOwned) return hwnd;
    auto ownedBy = [&](const Window& x) {
        // Follows the whole owner chain, so a dialog owned by a dialog of `hwnd` belongs to the
        // group too.
        for (uint32_t o = x.owner; o;) {
            if (o == hwnd) return true;
            auto ow = Find(o);
            o = ow ? ow->owner : 0;
        }
        return false;
    };
    std::vector<uint32_t> owned;
    for (uint32_t h : topLevel)
        if (auto x = Find(h); x && ownedBy(*x)) owned.push_back(h);
    // Each Place puts its window in front, so going from back to front keeps the group's order:
    // with X before Y, Y is placed first and X then lands ahead of it.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) Place(*Find(*it), 0);
    // A window that never takes activation (the soft-key bar) comes forward but stays passive.
    for (uint32_t h : owned)
        if (auto x = Find(h); x && (x->style & WS_VISIBLE) && !(x->exStyle & WS_EX_NOACTIVATE)) return h;
    return hwnd;
}

// Does nothing unless `hwnd` holds the foreground, so callers need not check. The lock is released
// before Activate, which takes it itself; with no successor the foreground becomes 0.
void WindowSystem::ForegroundLeaving(uint32_t hwnd) {
    uint32_t next = 0;
    {
        auto lock = Lock();
        if (foreground != hwnd) return;
        next = NextForeground(hwnd);
    }
    Activate(next);
}

uint32_t WindowSystem::ChangeFocus(uint32_t hwnd) {
    uint32_t old = 0;
    {
        auto lock = Lock();
        auto q = OwnQueue();
        old = q->focus;
        if (old == hwnd) return old;
        // Stored before the messages go out, so both procedures see the new focus, and setting the
        // same focus again sends nothing.
        q->focus = hwnd;
    }
    if (old) Send(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    if (hwnd) Send(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
    return old;
}

// --- Destruction -----------------------------------------------------------------------------

bool WindowSystem::Destroy(uint32_t hwnd) {
    std::vector<uint32_t> owned;
    bool visible = false, topLevelWindow = false, traced = false;
    {
        auto lock = Lock();
        auto w = Find(hwnd);
        if (!w || w->destroying) return false;
        // Set before the owned windows go, for two reasons: a repeated Destroy from within a
        // message returns at once, and NextForeground will not hand the foreground back to this
        // window as an owned one closes.
        w->destroying = true;
        PaintableChanged();
        // Handles are gathered first because Destroy takes the lock itself and erases from
        // `windows`, which would upset this loop.
        for (auto& [h, x] : windows)
            if (x->owner == hwnd && !x->destroying) owned.push_back(h);
        visible = (w->style & WS_VISIBLE) != 0;
        topLevelWindow = !w->IsChild();
        traced = w->created;
    }
    // Owned windows go first, each completely.
    for (uint32_t o : owned) Destroy(o);
    if (visible)
        SetPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
               false);
    if (topLevelWindow) {
        if (traced) TraceWindow(hwnd, "destroy");
        // Happens before WM_DESTROY, so the window still exists to receive its deactivation.
        ForegroundLeaving(hwnd);
    }
    std::vector<uint32_t> subtree;  // pre-order: the window, then its children front to back
    {
        // Collected only now, since the messages sent above may have changed the children. Pushing
        // them in reverse makes the front one come off the stack first: A with children B and C,
        // and D inside B, gives A, B, D, C.
        auto lock = Lock();
        std::vector<uint32_t> stack{hwnd};
        while (!stack.empty()) {
            uint32_t h = stack.back();
            stack.pop_back();
            auto w = Find(h);
            if (!w) continue;
            w->destroying = true;
            PaintableChanged();
            subtree.push_back(h);
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
        }
        if (stylus.capture && std::find(subtree.begin(), subtree.end(), stylus.capture) != subtree.end())
            stylus.capture = 0;
    }
    // WM_DESTROY goes to the window before its children; WM_NCDESTROY to the children
    // before the window, which is the last message a window receives.
    for (uint32_t h : subtree) Send(h, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) Send(*it, WM_NCDESTROY, 0, 0);

    auto lock = Lock();
    // Removal waits until every message is done and runs children first (C, D, B, A), so each
    // child's parent still resolves when Unlink looks for its list.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) Remove(*it);
    device_.Sched().WakeAll();
    return true;
}

// Clears the references other state holds to this handle. `w` keeps the object alive past the
// erase.
void WindowSystem::Remove(uint32_t hwnd) {
    auto w = Find(hwnd);
    if (!w) return;
    Unlink(*w);
    if (w->cls) --w->cls->liveWindows;
    for (auto& [h, q] : queues) {
        if (q->focus == hwnd) q->focus = 0;
        if (q->active == hwnd) q->active = 0;
        std::erase_if(q->timers, [&](const QueueTimer& t) { return t.hwnd == hwnd; });
    }
    for (auto& [h, x] : windows)
        if (x->owner == hwnd) x->owner = 0;
    if (foreground == hwnd) foreground = 0;
    if (desktop == hwnd) desktop = 0;
    if (stylus.target == hwnd) stylus.target = 0;
    if (stylus.capture == hwnd) stylus.capture = 0;
    // Must come before the erase, or a window dying while invalid would stay in `invalidWindows`
    // for good.
    SetInvalid(*w, false);
    windows.erase(hwnd);
    PaintableChanged();
    device_.Handles().Close(hwnd);
}

void WindowSystem::ProcessExiting(Process& process) {
    std::vector<uint32_t> roots;
    {
        auto lock = Lock();
        for (auto& [h, w] : windows) {
            if (w->processId != process.Id()) continue;
            auto parent = Find(w->parent);
            // Only the tops of the process's own trees are listed, including children placed
            // inside another process's window; Destroy takes care of what lies beneath.
            if (!parent || parent->processId != process.Id()) roots.push_back(h);
        }
    }
    // A root owned by an earlier one is already gone by its turn, and Destroy then just returns
    // false. Windows go before the classes and queues because their last messages still need both.
    for (uint32_t h : roots) Destroy(h);
    auto lock = Lock();
    classes.RemoveProcess(process.Id());
    for (auto it = queues.begin(); it != queues.end();) {
        if (&it->second->Owner()->Owner() == &process)
            it = queues.erase(it);
        else
            ++it;
    }
    device_.Sched().WakeAll();
}

// Hands over the update region and clears it in one step under the lock, so an Invalidate arriving
// during painting starts a fresh region. A window that was already valid yields an empty rectangle
// and still returns true; either output pointer may be null.
bool WindowSystem::TakeUpdate(uint32_t hwnd, RECT* update, bool* erase) {
    auto lock = Lock();
    auto w = Find(hwnd);
    if (!w) return false;
    if (update) *update = w->invalid ? w->update : RECT{};
    if (erase) *erase = w->erase;
    SetInvalid(*w, false);
    w->erase = false;
    w->update = RECT{};
    return true;
}

void WindowSystem::EnableGestures(uint32_t hwnd, bool enable) {
    auto lock = Lock();
    if (auto w = Find(hwnd)) w->gestures = enable;
}

}  // namespace ce
