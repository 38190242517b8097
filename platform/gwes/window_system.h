// The window system of the device (gwes): every window, class and message queue, the
// z-order, activation and focus, the touch panel, the keys and the display. Its state is
// guarded by the kernel lock (Scheduler::Lock), so a thread waiting for a message waits
// through the scheduler like every other wait; window procedures are always called with
// the lock released.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ce/user.h"
#include "platform/gwes/display.h"
#include "platform/gwes/keyboard.h"
#include "platform/gwes/message_queue.h"
#include "platform/gwes/touch_panel.h"
#include "platform/gwes/window.h"
#include "platform/gwes/window_class.h"

namespace ce {

class Device;
class Process;
class Thread;

namespace fault {
inline constexpr std::string_view kWindowCreate = "window.create";  // CreateWindowExW
}

using KernelLock = std::unique_lock<std::mutex>;

// Posted to the foreground watcher (the shell's taskbar) when the foreground window changes,
// or the foreground window asks for other parts of the shell (SHFullScreen).
inline constexpr UINT kForegroundChanged = WM_USER + 0x2FF;

class WindowSystem {
public:
    explicit WindowSystem(Device& device);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    Device& Dev() { return device_; }
    KernelLock Lock();

    // --- With the kernel lock held ------------------------------------------------------

    std::shared_ptr<Window> Find(uint32_t hwnd) const;
    std::shared_ptr<MessageQueue> QueueOf(Thread& thread);
    std::shared_ptr<MessageQueue> QueueIfAny(uint32_t threadId);
    // The queue of the calling device thread (made on first use).
    std::shared_ptr<MessageQueue> OwnQueue();

    bool IsVisible(const Window& w) const;  // WS_VISIBLE on the window and every ancestor
    bool IsEnabled(const Window& w) const;
    bool IsDescendant(uint32_t hwnd, uint32_t ancestor) const;  // true for the window itself
    uint32_t TopLevelOf(uint32_t hwnd) const;
    RECT ScreenRect(const Window& w) const;
    RECT ClientScreenRect(const Window& w) const;
    RECT ClientRect(const Window& w) const;  // (0, 0, width, height) of the client area
    int Scale() const { return display.Scale(); }

    // Z-order: the list `w` is kept in (the top-level list or its parent's children).
    std::vector<uint32_t>& SiblingsOf(const Window& w);
    void Unlink(const Window& w);
    // Places `w` by a SetWindowPos insert-after value (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
    // HWND_NOTOPMOST or a sibling); topmost windows stay ahead of the others.
    void Place(Window& w, uint32_t insertAfter);
    // Puts the windows that follow `owner` (menu bars) just in front of it, shown as it is.
    void PlaceFollowers(Window& owner);

    // The visible, enabled window under a screen point, children included; 0 when the point
    // is over nothing or over a disabled top-level window (which swallows the tap).
    uint32_t HitTest(POINT screen) const;
    // The next window to be foreground once `leaving` is hidden or gone: its visible owner,
    // else the frontmost visible top-level window (the desktop when nothing else is).
    uint32_t NextForeground(uint32_t leaving) const;

    void Post(MessageQueue& queue, const MSG& msg);
    void PostInput(const Window& w, UINT message, WPARAM wParam, LPARAM lParam, POINT screen);
    bool MatchesWindow(uint32_t msgHwnd, const MessageFilter& filter) const;
    // An invalid, visible window of the thread that the filter accepts, for WM_PAINT.
    uint32_t WindowToPaint(uint32_t threadId, const MessageFilter& filter) const;
    // A timer of the queue that is due and that the filter accepts, as its WM_TIMER; with
    // `remove`, its next one is an interval later.
    bool TakeTimer(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG* out);
    // When the queue's next timer that the filter accepts is due; Scheduler::kForever when none.
    uint64_t NextTimerDue(const MessageQueue& queue, const MessageFilter& filter = {}) const;
    void Invalidate(Window& w, const RECT* clientRect, bool erase);
    // Every change of a window's need of WM_PAINT goes through here, so the count stays true.
    void SetInvalid(Window& w, bool invalid);
    // With the lock held: a window was shown, hidden, re-parented, created or is going, so
    // which windows need painting may have changed.
    void PaintableChanged() { ++paintableGeneration_; }
    // With the lock held: the window and every visible window inside it need painting.
    void InvalidateTree(Window& w);

    // Forgets a window whose messages are done: z-order, focus, capture, the handle.
    void Remove(uint32_t hwnd);

    MSG MakeMsg(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) const;

    // --- Without the kernel lock --------------------------------------------------------

    // Calls the window's procedure on this thread; 0 when the window is gone.
    LRESULT CallProc(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // SendMessage: a direct call on the window's own thread (or when that thread has ended);
    // otherwise queued for that thread, handling messages sent to this one while waiting.
    LRESULT Send(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // As Send, but never waits for another thread (what the system uses to tell windows of
    // other threads about activation and setting changes).
    void Notify(uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // With the lock held (it is released around the call): runs one message sent to this thread.
    void RunSent(KernelLock& lock, MessageQueue& queue);

    // Makes a top-level window the foreground window: WM_ACTIVATE to the one leaving and the
    // one arriving, and the trace event.
    void Activate(uint32_t hwnd);
    // Brings a top-level window to the top of its band; with `withOwned`, its owned windows
    // come forward above it. Returns the window to activate (the frontmost of the group).
    uint32_t BringForward(uint32_t hwnd, bool withOwned);
    // Hides or destroys leave the foreground to the next window.
    void ForegroundLeaving(uint32_t hwnd);
    // Changes the calling thread's focus; WM_KILLFOCUS and WM_SETFOCUS. Returns the old focus.
    uint32_t ChangeFocus(uint32_t hwnd);

    void TraceWindow(uint32_t hwnd, const char* op);

    // SetWindowPos: WM_WINDOWPOSCHANGING, the change, activation, WM_WINDOWPOSCHANGED.
    // `traceShowHide` is off while a window is being destroyed (its trace says "destroy").
    bool SetPos(uint32_t hwnd, uint32_t insertAfter, int x, int y, int cx, int cy, UINT flags,
                bool traceShowHide = true);

    // Destroys a window as DestroyWindow does, from whichever thread tidies up.
    bool Destroy(uint32_t hwnd);
    // Runs on the exiting process's main thread: its windows, queues and classes go.
    void ProcessExiting(Process& process);
    // A boot (first or after a reboot): the display is back in its natural orientation.
    void Booting();

    // For painting: takes the window's update region (BeginPaint), validating the window.
    bool TakeUpdate(uint32_t hwnd, RECT* update, bool* erase);
    // Opts a window in or out of the shell's tap-and-hold.
    void EnableGestures(uint32_t hwnd, bool enable);

    // --- State, guarded by the kernel lock ------------------------------------------------

    ClassTable classes;
    std::map<uint32_t, std::shared_ptr<Window>> windows;
    std::vector<uint32_t> topLevel;                            // front to back
    std::map<uint32_t, std::shared_ptr<MessageQueue>> queues;  // by thread id
    uint32_t desktop = 0;
    uint32_t foreground = 0;
    size_t invalidWindows = 0;  // windows that need WM_PAINT: none, and no queue looks for one
    uint32_t foregroundWatcher = 0;  // a shell window told when the foreground changes (kForegroundChanged)
    Display display;
    TouchPanel stylus;
    KeyState keys;                                      // as they are now
    std::map<std::u16string, UINT> registeredMessages;  // lower-cased names
    UINT nextRegisteredMessage = 0xC000;
    std::map<uint32_t, WNDPROC> procTokens;  // GetWindowLongW(GWL_WNDPROC) on this 64-bit host
    uint32_t nextProcToken = 0xFFFF0000u;

private:
    void PlaceWithoutFollowers(Window& w, uint32_t insertAfter);
    // A thread's pump asks for a window to paint at every look at its queue; while nothing that
    // decides the answer changed, a "none" found for the whole thread stands.
    struct NothingToPaint {
        uint32_t threadId = 0;
        uint64_t generation = 0;
    };
    uint64_t paintableGeneration_ = 1;
    mutable std::array<NothingToPaint, 8> nothingToPaint_{};
    mutable size_t nothingToPaintNext_ = 0;
    Device& device_;
};

// The booted device's window system.
WindowSystem& Gwes();
WindowSystem* GwesOrNull();

// Called once by the device as it boots: creates the window system, ends the windows of
// exiting processes, and starts the shell (now and after every reboot).
void InstallWindowSystem(Device& device);

}  // namespace ce
