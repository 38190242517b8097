// MessageBoxW: a real top-level window of the platform's class "MessageBoxWindow", owned by
// the caller's top-level window, run by a loop of its own on the calling thread until it is
// answered — by a tap on one of its buttons, Enter (the default button) or Escape (Cancel),
// closing it, or the probe. The box paints a caption bar, a white body and one framed
// button per choice along its bottom edge (text is not drawn yet).
#include "platform/controls/message_box.h"

#include <windows.h>

#include "platform/gdi/graphics.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"

namespace ce {

namespace {

constexpr const WCHAR* kBoxClass = u"MessageBoxWindow";

int Scale() {
    return GetSystemMetrics(SM_CXICON) >= 64 ? 2 : 1;
}

// The buttons' rectangles in the box's client area: equal widths, centred along the bottom.
std::vector<RECT> ButtonRects(HWND hwnd, size_t count) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int s = Scale();
    int bw = 56 * s, bh = 22 * s, gap = 8 * s;
    int total = static_cast<int>(count) * bw + (static_cast<int>(count) - 1) * gap;
    int x = (client.right - total) / 2, y = client.bottom - bh - gap;
    std::vector<RECT> rects;
    for (size_t i = 0; i < count; ++i, x += bw + gap) rects.push_back(RECT{x, y, x + bw, y + bh});
    return rects;
}

OpenMessageBox* BoxOf(HWND hwnd) {
    return reinterpret_cast<OpenMessageBox*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
}

void Answer(OpenMessageBox* box, int id) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    if (box) AnswerOpenBox(*box, id);
}

int DefaultButton(const OpenMessageBox& box) {
    size_t index = (box.style & MB_DEFMASK) >> 8;
    return box.buttons[index < box.buttons.size() ? index : 0];
}

void Paint(HWND hwnd, const OpenMessageBox* box) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    // The frame first: nothing else paints a window's caption on this device.
    if (HDC frame = GetWindowDC(hwnd)) {
        RECT window{}, client{};
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
        FillRect(frame, &whole, HBRUSH(COLOR_WINDOWFRAME + 1));
        RECT caption{1, 1, whole.right - 1, origin.y - window.top};
        FillRect(frame, &caption, HBRUSH(COLOR_ACTIVECAPTION + 1));
        ReleaseDC(hwnd, frame);
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, HBRUSH(COLOR_WINDOW + 1));
    if (box) {
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
        for (const RECT& r : ButtonRects(hwnd, box->buttons.size()))
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            return TRUE;
        }
        case WM_PAINT:
            Paint(hwnd, BoxOf(hwnd));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers all of it
        case WM_LBUTTONUP: {
            OpenMessageBox* box = BoxOf(hwnd);
            if (!box) return 0;
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            auto rects = ButtonRects(hwnd, box->buttons.size());
            for (size_t i = 0; i < rects.size(); ++i)
                if (PointIn(rects[i], p)) Answer(box, box->buttons[i]);
            return 0;
        }
        case WM_KEYDOWN: {
            OpenMessageBox* box = BoxOf(hwnd);
            if (!box) return 0;
            if (wParam == VK_RETURN) Answer(box, DefaultButton(*box));
            if (wParam == VK_ESCAPE && box->Offers(IDCANCEL)) Answer(box, IDCANCEL);
            return 0;
        }
        case WM_CLOSE: {
            // Closing is Cancel where there is one, and OK for a box with OK alone.
            OpenMessageBox* box = BoxOf(hwnd);
            if (box && box->Offers(IDCANCEL)) Answer(box, IDCANCEL);
            if (box && box->buttons.size() == 1 && box->buttons[0] == IDOK) Answer(box, IDOK);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void EnsureClass(WindowSystem& ws) {
    auto lock = ws.Lock();
    if (ws.classes.Find(kBoxClass, 0)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = BoxProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = kBoxClass;
    uint32_t error = 0;
    ws.classes.Register(wc, 0, &error);  // the platform's own class: every process sees it
}

// Takes the box out of the board however its loop ends (answered, or the thread unwinding).
class BoardEntry {
public:
    BoardEntry(WindowSystem& ws, std::shared_ptr<OpenMessageBox> box) : ws_(ws), box_(std::move(box)) {}
    ~BoardEntry() {
        auto lock = ws_.Lock();
        auto& open = ws_.Dev().Graphics().Boxes().open;
        std::erase(open, box_);
    }
    BoardEntry(const BoardEntry&) = delete;
    BoardEntry& operator=(const BoardEntry&) = delete;

private:
    WindowSystem& ws_;
    std::shared_ptr<OpenMessageBox> box_;
};

// The next message of the thread in queue order, leaving a quit request where it is.
bool TakeAnythingButQuit(MSG* msg) {
    if (!PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE)) return false;
    if (msg->message != WM_QUIT) return PeekMessageW(msg, nullptr, msg->message, msg->message, PM_REMOVE);
    // The quit request waits behind; what remains after it (input, painting, timers) is taken.
    return PeekMessageW(msg, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
           PeekMessageW(msg, nullptr, WM_QUIT + 1, 0xFFFFFFFFu, PM_REMOVE);
}

// The box's loop is modal as on the device: every message of the thread, posted or sent, for
// any of its windows, and its timers, is dispatched while the box is shown. Only the quit
// request stays queued, for the thread's own loop once the box has gone.
void RunUntilAnswered(WindowSystem& ws, OpenMessageBox& box) {
    Thread& self = Self();
    for (;;) {
        uint64_t seen = 0;
        std::shared_ptr<MessageQueue> queue;
        {
            auto lock = ws.Lock();
            if (box.answered) return;
            queue = ws.OwnQueue();
            seen = queue->changes;
        }
        MSG msg;
        if (TakeAnythingButQuit(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        auto lock = ws.Lock();
        ws.Dev().Sched().WaitUntil(
            lock, self, [&] { return box.answered || queue->changes != seen || !queue->sent.empty(); },
            ws.NextTimerDue(*queue), {queue.get()});  // an answer wakes every waiter
    }
}

}  // namespace

std::vector<int> ButtonsOf(uint32_t style) {
    switch (style & MB_TYPEMASK) {
        case MB_OK:
            return {IDOK};
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {};
    }
}

bool AnswerOpenBox(OpenMessageBox& box, int answer) {
    if (box.answered || !box.Offers(answer)) return false;
    box.answer = answer;
    box.answered = true;
    Device::Current().Sched().WakeAll();
    return true;
}

}  // namespace ce

using namespace ce;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
    auto& ws = Gwes();
    auto box = std::make_shared<OpenMessageBox>();
    box->buttons = ButtonsOf(style);
    if (box->buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    box->text = text ? text : u"";
    box->caption = caption ? caption : u"Error";  // the device's caption for a box given none
    box->style = style;
    box->threadId = Self().Id();
    int screenWidth = 0, screenHeight = 0, s = 1;
    {
        auto lock = ws.Lock();
        if (owner) {
            if (!ws.Find(owner.value)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            box->owner = ws.TopLevelOf(owner.value);
        }
        screenWidth = ws.display.Width();
        screenHeight = ws.display.Height();
        s = ws.Scale();
    }
    EnsureClass(ws);
    int margin = 8 * s, height = 110 * s;
    DWORD exStyle = WS_EX_DLGMODALFRAME | ((style & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    HWND hwnd = CreateWindowExW(exStyle, kBoxClass, box->caption.c_str(), WS_POPUP | WS_CAPTION | WS_BORDER,
                                margin, (screenHeight - height) / 2, screenWidth - 2 * margin, height,
                                HWND(box->owner), nullptr, nullptr, box.get());
    if (!hwnd) return 0;
    {
        auto lock = ws.Lock();
        box->hwnd = hwnd.value;
        auto& board = ws.Dev().Graphics().Boxes();
        board.open.push_back(box);
    }
    BoardEntry entry(ws, box);
    bool disabledOwner = box->owner && IsWindowEnabled(HWND(box->owner));
    if (disabledOwner) EnableWindow(HWND(box->owner), FALSE);
    ShowWindow(hwnd, SW_SHOW);
    {
        // An answer said before the box appeared is its answer; one it does not offer is dropped.
        auto lock = ws.Lock();
        auto& queued = ws.Dev().Graphics().Boxes().queued;
        while (!queued.empty() && !box->answered) {
            int answer = queued.front();
            queued.pop_front();
            AnswerOpenBox(*box, answer);
        }
    }
    RunUntilAnswered(ws, *box);
    // The owner comes back before the box goes, so it is the one to take the foreground.
    if (disabledOwner) EnableWindow(HWND(box->owner), TRUE);
    DestroyWindow(hwnd);
    ws.Dev().TraceLog().Record("messagebox", {{"text", std::u16string_view(box->text)},
                                              {"caption", std::u16string_view(box->caption)},
                                              {"style", style},
                                              {"answer", box->answer}});
    return box->answer;
}
