/*
 * Shows an applet page and pumps messages until its window is gone. RunPage hands the content
 * object to CreateWindowExW; PageProc keeps the pointer in the window's user data and has the
 * content build its controls during WM_CREATE. A tap then goes from ButtonProc as WM_COMMAND to
 * the page and on to the content's Command. The content belongs to the caller and must outlive the
 * window.
 */
#include "platform/programs/cplmain_page.h"

#include "platform/kernel/device.h"
#include "platform/programs/cplmain.h"

namespace ce::cplmain {

namespace {

constexpr const WCHAR* kPageClass = u"cplmain.page";
constexpr const WCHAR* kLabelClass = u"cplmain.label";
constexpr const WCHAR* kButtonClass = u"cplmain.button";
constexpr WORD kClicked = 0;  // BN_CLICKED
constexpr int kMargin = 6;
constexpr int kRowHeight = 24;

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* content = reinterpret_cast<PageContent*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
    switch (message) {
        case WM_CREATE: {
            auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            content = static_cast<PageContent*>(create->lpCreateParams);
            // Stored before Build runs, so a message that reaches the page while its controls are
            // being made already finds the content.
            SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(content));
            content->Build(hwnd);
            return 0;
        }
        case WM_COMMAND:
            if (content && HIWORD(wParam) == kClicked) content->Command(hwnd, LOWORD(wParam));
            return 0;
        case WM_DESTROY:
            // Cuts the link to the caller's object, so a late WM_COMMAND finds null and is
            // dropped.
            SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// A button tells its page when the stylus is lifted over it.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP && IsWindowEnabled(hwnd)) {
        // The message is sent, not posted, so Command has finished before the button's own handler
        // returns.
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kClicked),
                     static_cast<LPARAM>(hwnd.value));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A class stays registered after its page closes, and registering it again would fail. The lookup
// lets a later page in the same process reuse it.
bool RegisterOnce(HINSTANCE instance, const WCHAR* name, WNDPROC proc) {
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, name, &wc)) return true;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

HWND AddChild(HWND page, const WCHAR* cls, int id, int row, const std::u16string& text) {
    RECT client{};
    GetClientRect(page, &client);
    // Rows are 24 apart below a margin of 6, so rows 0, 1 and 2 start at 6, 30 and 54; each
    // control is 20 high, which leaves a gap of 4. For a child window the menu argument carries
    // its id.
    return CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE, kMargin, kMargin + row * kRowHeight,
                           client.right - 2 * kMargin, kRowHeight - 4, page, HMENU(static_cast<uint32_t>(id)),
                           HINSTANCE(GetWindowLongW(page, GWL_HINSTANCE)), nullptr);
}

}  // namespace

HWND AddLabel(HWND page, int id, int row, const std::u16string& text) {
    return AddChild(page, kLabelClass, id, row, text);
}

HWND AddButton(HWND page, int id, int row, const std::u16string& text) {
    return AddChild(page, kButtonClass, id, row, text);
}

DWORD RunPage(int applet, int page, const std::u16string& title, PageContent& content) {
    HINSTANCE instance = GetModuleHandleW(kLibraryName);
    if (!RegisterOnce(instance, kPageClass, PageProc) ||
        !RegisterOnce(instance, kLabelClass, DefWindowProcW) ||
        !RegisterOnce(instance, kButtonClass, ButtonProc))
        return GetLastError();
    // WM_CREATE is handled inside this call, so the controls exist by the time it returns.
    HWND hwnd = CreateWindowExW(0, kPageClass, title.c_str(), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, &content);
    if (!hwnd) return GetLastError();
    SetForegroundWindow(hwnd);
    Device::Current().TraceLog().Record("controlpanel", {{"op", "page"},
                                                         {"library", std::u16string_view(kLibraryName)},
                                                         {"applet", applet},
                                                         {"page", page},
                                                         {"name", title}});
    MSG msg;
    // The loop ends by testing the window, not by waiting for WM_QUIT. PageProc posts no quit on
    // destruction, since that would also end the loop of the host that opened the page.
    while (IsWindow(hwnd)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The page must go before the quit is posted again, as the content may leave scope
            // once this function returns. The repeated WM_QUIT, with its exit code, then ends the
            // caller's loop too.
            DestroyWindow(hwnd);
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace ce::cplmain
