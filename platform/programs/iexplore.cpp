/*
 * Runs the browser as a built-in program: the command line is reduced to a path, the file is read
 * and parsed in full, and only then is a window made to show the result. The BrowserWindow object
 * lives on BrowserMain's stack, and the window finds it through its user data, set in WM_CREATE
 * and cleared in WM_DESTROY. A page that cannot be read becomes a Page with an error text, so
 * painting needs no separate case. The probe gets the text by sending the window a pointer to its
 * own string.
 */
#include "platform/programs/iexplore.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/crt/fold_case.h"
#include "platform/filesys/object_store.h"
#include "platform/filesys/whole_file.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/probe/trace.h"
#include "platform/programs/iexplore_page.h"

namespace ce {

namespace iexplore {

namespace {

constexpr int kMargin = 4;
constexpr int kTitleGap = 6;
constexpr DWORD kLargestPage = 1u << 20;  // more than any page of the device holds
constexpr COLORREF kPageColour = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kTitleColour = RGB(0x10, 0x30, 0x80);
constexpr COLORREF kTextColour = RGB(0x00, 0x00, 0x00);

// The page file's bytes; false when it cannot be opened or is too large to be a page.
bool ReadPageFile(const std::u16string& path, std::string* bytes) {
    std::vector<uint8_t> raw;
    if (!ReadWholeFile(path.c_str(), kLargestPage, &raw)) return false;
    bytes->assign(raw.begin(), raw.end());
    return true;
}

class BrowserWindow {
public:
    // Fills page_ completely before any window exists, so Paint and the title bar never see a
    // half-read page. A readable page without a title takes its path as one.
    explicit BrowserWindow(std::u16string path) : path_(std::move(path)) {
        std::string bytes;
        shown_ = ReadPageFile(path_, &bytes);
        if (shown_) {
            page_ = ReadPage(bytes);
            if (page_.title.empty()) page_.title = path_;
        } else {
            page_.title = u"Cannot open page";
            page_.text = u"The page " + path_ + u" cannot be opened.";
        }
    }

    int Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kBrowserClass;
        if (!RegisterClassW(&wc)) return static_cast<int>(GetLastError());
        HWND window = CreateWindowExW(0, kBrowserClass, page_.title.c_str(), WS_VISIBLE, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr,
                                      this);
        if (!window) return static_cast<int>(GetLastError());
        Device::Current().TraceLog().Record(
            "browser", {{"op", "open"}, {"page", path_}, {"title", page_.title}, {"ok", shown_}});
        SetForegroundWindow(window);
        MSG msg;
        // Ends when WM_DESTROY posts the quit message, whose 0 becomes the program's exit code.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return static_cast<int>(msg.wParam);
    }

private:
    void Paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        HBRUSH background = CreateSolidBrush(kPageColour);
        FillRect(dc, &client, background);
        DeleteObject(background);
        SetBkMode(dc, TRANSPARENT);
        RECT area{client.left + kMargin, client.top + kMargin, client.right - kMargin, client.bottom - kMargin};
        SetTextColor(dc, kTitleColour);
        RECT measured = area;
        // DT_CALCRECT draws nothing and sets measured to the height of the wrapped title. In a 240
        // by 320 client the area starts at 4; a title 16 high ends at 20, so the text starts at
        // 26.
        DrawTextW(dc, page_.title.c_str(), -1, &measured, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        DrawTextW(dc, page_.title.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
        area.top = measured.bottom + kTitleGap;
        SetTextColor(dc, kTextColour);
        DrawTextW(dc, page_.text.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(hwnd, &ps);
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<BrowserWindow*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
        switch (message) {
            case WM_CREATE:
                // Messages that arrive before this find a null pointer, which is why the cases
                // below test self.
                SetWindowLongPtrW(
                    hwnd, GWL_USERDATA,
                    reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
                return 0;
            case WM_PAINT:
                if (self) {
                    self->Paint(hwnd);
                    return 0;
                }
                break;
            case kGetPageText:
                if (!self || !lParam) return FALSE;
                *reinterpret_cast<std::u16string*>(lParam) = self->page_.text;
                // The text is copied out even for the error page; FALSE tells the caller that it
                // is not a page's text.
                return self->shown_ ? TRUE : FALSE;
            case WM_DESTROY:
                SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
                PostQuitMessage(0);
                return 0;
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::u16string path_;
    Page page_;
    bool shown_ = false;
};

std::u16string Trimmed(std::u16string text) {
    size_t begin = text.find_first_not_of(u" \t");
    if (begin == std::u16string::npos) return {};
    size_t end = text.find_last_not_of(u" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::u16string PagePath(const std::u16string& commandLine) {
    std::u16string path = Trimmed(commandLine);
    // The length test keeps a lone quote, which is both front and back, from making size() - 2
    // wrap around. Blanks inside the quotes are trimmed as well.
    if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') path = Trimmed(path.substr(1, path.size() - 2));
    constexpr std::u16string_view kFileScheme = u"file://";
    // Only the scheme's seven characters go, in either letter case, so a third slash after them
    // would stay in the path.
    if (path.size() >= kFileScheme.size() &&
        EqualsNoCase(std::u16string_view(path).substr(0, kFileScheme.size()), kFileScheme))
        path = path.substr(kFileScheme.size());
    return path;
}

int BrowserMain(const std::u16string& commandLine) {
    BrowserWindow browser(PagePath(commandLine));
    return browser.Run();
}

}  // namespace iexplore

namespace probe {

std::optional<std::u16string> BrowserPageText(HWND browser) {
    std::u16string text;
    // SendMessageW returns only after the window has handled the message, so the pointer to the
    // local string stays valid for the copy.
    if (!SendMessageW(browser, iexplore::kGetPageText, 0, reinterpret_cast<LPARAM>(&text))) return std::nullopt;
    return text;
}

}  // namespace probe

void RegisterBrowser(Device& device) {
    // Both registrations must use the same path: one supplies the code to run, the other puts the
    // file in the store.
    device.Processes().RegisterBuiltin(kBrowserPath, iexplore::BrowserMain);
    constexpr DWORD kRomModule = FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE;
    device.Store().PutFile(kBrowserPath, "ROM module iexplore.exe\n", kRomModule);
}

}  // namespace ce
