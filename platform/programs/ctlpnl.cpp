/*
 * Hosts applet libraries in one of two ways, chosen by the command line. Blank text runs Settings,
 * which creates its window, loads the libraries against it, lays out one child window per applet
 * and pumps messages until the window is destroyed. Other text is split by ParseTarget and passed
 * to OpenDirectly, which loads one library, opens one applet and turns the outcome into an exit
 * code. In Settings, a position in entries_ ties everything together: it gives the child window's
 * id, and both taps and probe requests resolve to it.
 */
#include "platform/programs/ctlpnl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/programs/cplmain.h"
#include "platform/programs/ctlpnl_applets.h"
#include "platform/programs/ctlpnl_probe.h"

namespace ce {

namespace ctlpnl {

namespace {

constexpr const WCHAR* kEntryClass = u"CtlPnlEntry";
constexpr WORD kClicked = 0;  // BN_CLICKED
constexpr int kColumns = 4;
constexpr int kMaxRowHeight = 40;
constexpr int kExitBadCommandLine = ERROR_INVALID_PARAMETER;
constexpr int kExitAppletFailed = 31;  // ERROR_GEN_FAILURE

// The library is borrowed from Settings::libraries_. That vector holds unique_ptrs, so the pointer
// stays good when the vector grows.
struct Entry {
    AppletLibrary* library;
    Applet applet;
};

// The Settings screen: the libraries it keeps loaded and the entries it shows.
class Settings {
public:
    // Libraries are released last loaded first, each after its applets were stopped.
    ~Settings() {
        while (!libraries_.empty()) libraries_.pop_back();
    }

    // Returns an error code if a class or the window cannot be made, otherwise the code carried by
    // WM_QUIT, which is 0 after the window is closed.
    int Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SettingsProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kSettingsClass;
        if (!RegisterClassW(&wc)) return static_cast<int>(GetLastError());
        // The structure is reused with only the procedure and name changed. Both classes must
        // exist before ShowEntries creates the children.
        wc.lpfnWndProc = EntryProc;
        wc.lpszClassName = kEntryClass;
        if (!RegisterClassW(&wc)) return static_cast<int>(GetLastError());
        // Hidden until listed: the applets see the window they will belong to.
        window_ = CreateWindowExW(0, kSettingsClass, kSettingsTitle, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, this);
        if (!window_) return static_cast<int>(GetLastError());
        LoadLibraries();
        ShowEntries();
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        MSG msg;
        // A quit that arrived during an applet's page is posted again by RunPage and ends this
        // loop as well.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return static_cast<int>(msg.wParam);
    }

private:
    void LoadLibraries() {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(u"\\Windows\\*.cpl", &found);
        if (search == INVALID_HANDLE_VALUE) return;
        // All names are collected and the search is closed before the first library is loaded, so
        // no applet code runs in the middle of the directory walk.
        std::vector<std::u16string> names;
        do
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
        for (const auto& name : names) {
            auto library = AppletLibrary::Load(u"\\Windows\\" + name, window_);
            if (!library) continue;
            // An applet that gives no answer is left out, so an entry's position can differ from
            // the applet's index in its library: if the second of three fails, the third takes
            // position 1.
            for (int i = 0; i < library->Count(); ++i)
                if (auto applet = library->Inquire(i))
                    entries_.push_back({library.get(), std::move(*applet)});
            // The entries above already hold the raw pointer. Moving the unique_ptr changes the
            // owner, not the address, so they remain valid.
            libraries_.push_back(std::move(library));
        }
    }

    void ShowEntries() {
        RECT client{};
        GetClientRect(window_, &client);
        // Rounds up so that a partly filled last row counts: 24 entries give 6 rows and 25 give 7.
        int rows = (static_cast<int>(entries_.size()) + kColumns - 1) / kColumns;
        int width = client.right / kColumns;
        // Rows shrink to fit the window but do not grow past 40: with a client height of 240, 6
        // rows are 40 high and 10 rows are 24. Without entries the division is skipped.
        int height = rows ? std::min(kMaxRowHeight, client.bottom / rows) : kMaxRowHeight;
        for (size_t i = 0; i < entries_.size(); ++i) {
            // Entries fill each row from left to right, so position 5 lands in column 1 of row 1.
            int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
            CreateWindowExW(0, kEntryClass, entries_[i].applet.name.c_str(), WS_CHILD | WS_VISIBLE,
                            column * width, row * height, width, height, window_,
                            HMENU(static_cast<uint32_t>(kFirstEntryId + i)), nullptr, nullptr);
        }
    }

    void Open(size_t position) {
        if (position >= entries_.size()) return;
        // The reference must survive the whole time the applet is open, while messages are still
        // dispatched. It does because entries_ is filled only in LoadLibraries, before the loop
        // starts.
        Entry& entry = entries_[position];
        entry.library->OpenApplet(entry.applet, nullptr);
    }

    // Returns FALSE without touching the output when the position is past the end, which lets a
    // caller count entries by asking upward from 0.
    BOOL Describe(size_t position, probe::ControlPanelEntry* out) const {
        if (position >= entries_.size() || !out) return FALSE;
        const Entry& entry = entries_[position];
        out->library = entry.library->FileName();
        out->index = entry.applet.index;
        out->name = entry.applet.name;
        out->info = entry.applet.info;
        out->icon = entry.applet.icon.value;
        return TRUE;
    }

    static LRESULT CALLBACK SettingsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Null before WM_CREATE has stored the pointer and again after WM_DESTROY, hence the
        // checks below.
        auto* self = reinterpret_cast<Settings*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
        switch (message) {
            case WM_CREATE:
                SetWindowLongPtrW(
                    hwnd, GWL_USERDATA,
                    reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
                return 0;
            case WM_COMMAND:
                // Ids below the first entry are refused before the subtraction, which would
                // otherwise turn into a huge position. Id 1003 opens position 3.
                if (self && HIWORD(wParam) == kClicked && LOWORD(wParam) >= kFirstEntryId)
                    self->Open(LOWORD(wParam) - kFirstEntryId);
                return 0;
            case kDescribeEntry:
                return self ? self->Describe(wParam, reinterpret_cast<probe::ControlPanelEntry*>(lParam))
                            : FALSE;
            case WM_DESTROY:
                SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
                // Ends the loop in Run. The Settings object is destroyed only after that, so the
                // libraries are released when the window is already gone.
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // A tap on an entry opens it once the tap's own messages are handled.
    static LRESULT CALLBACK EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONUP) {
            PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kClicked),
                         static_cast<LPARAM>(hwnd.value));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND window_{};
    std::vector<std::unique_ptr<AppletLibrary>> libraries_;
    std::vector<Entry> entries_;
};

// Strips spaces and tabs at both ends; text made only of these becomes empty, which callers treat
// as absent.
std::u16string Trimmed(const std::u16string& text) {
    size_t begin = text.find_first_not_of(u" \t");
    if (begin == std::u16string::npos) return {};
    size_t end = text.find_last_not_of(u" \t");
    return text.substr(begin, end - begin + 1);
}

// Accepts "3", "@3" and "-3", and fails on an empty string, a lone "@" or "-", or any other
// character. A negative number parses here and is turned down later by OpenDirectly.
bool ParseIndex(const std::u16string& text, int* value) {
    size_t i = text.size() > 0 && text[0] == u'@' ? 1 : 0;  // the desktop's "file.cpl,@N"
    bool negative = i < text.size() && text[i] == u'-';
    if (negative) ++i;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (text[i] - u'0');
        // Checked after each digit, so the 64-bit value stays far from overflow however long the
        // text is. The accepted range is -2147483647 to 2147483647.
        if (v > 0x7FFFFFFF) return false;
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

int OpenDirectly(const Target& target) {
    auto library = AppletLibrary::Load(target.library, nullptr);
    if (!library) return ERROR_MOD_NOT_FOUND;
    // The upper bound is known only from the loaded library, so the index cannot be checked
    // earlier.
    if (target.applet < 0 || target.applet >= library->Count()) {
        // All negative indexes are traced as -1.
        TraceSkip(library->FileName(), target.applet < 0 ? -1 : target.applet, "no such applet");
        return ERROR_INVALID_PARAMETER;
    }
    auto applet = library->Inquire(target.applet);
    if (!applet) return ERROR_INVALID_DATA;
    // A null pointer means that no extra text was given, which differs from empty text: "x.cpl,0,"
    // passes an empty string.
    return library->OpenApplet(*applet, target.hasExtra ? &target.extra : nullptr) ? 0 : kExitAppletFailed;
}

}  // namespace

bool ParseTarget(const std::u16string& commandLine, Target* target) {
    std::u16string text = Trimmed(commandLine);
    // Quotes are removed only as a pair around the whole text. The inside is trimmed again, as
    // blanks next to the quotes were out of reach before.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = Trimmed(text.substr(1, text.size() - 2));
    size_t comma = text.find(u',');
    // Parsed into a local first, so the caller's target is left unchanged on failure.
    Target t;
    t.library = Trimmed(text.substr(0, comma));
    if (t.library.empty()) return false;
    if (comma != std::u16string::npos) {
        // Only the first two commas separate fields: "a.cpl,2,x,y" gives applet 2 and the extra
        // text "x,y". After a first comma the index is required, so "a.cpl," fails while "a.cpl"
        // means applet 0.
        size_t second = text.find(u',', comma + 1);
        if (!ParseIndex(
                Trimmed(text.substr(comma + 1, second == std::u16string::npos ? second : second - comma - 1)),
                &t.applet))
            return false;
        if (second != std::u16string::npos) {
            t.hasExtra = true;
            t.extra = Trimmed(text.substr(second + 1));
        }
    }
    *target = std::move(t);
    return true;
}

int HostMain(const std::u16string& commandLine) {
    if (Trimmed(commandLine).empty()) {
        Settings settings;
        return settings.Run();
    }
    Target target;
    if (!ParseTarget(commandLine, &target)) {
        Device::Current().TraceLog().Record(
            "controlpanel", {{"op", "skip"}, {"params", commandLine}, {"reason", "names no applet"}});
        return kExitBadCommandLine;
    }
    return OpenDirectly(target);
}

}  // namespace ctlpnl

// The program and the library are registered under the same paths as their store entries below, so
// a path seen in a listing is also the one they are registered by.
void RegisterControlPanel(Device& device) {
    device.Processes().RegisterBuiltin(kControlPanelPath, ctlpnl::HostMain);
    device.Processes().Modules().RegisterBuiltinLibrary(cplmain::kLibraryPath, cplmain::Library());
    // The ROM entries of the system image, so that listings of \Windows show them.
    constexpr DWORD kRomModule = FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE;
    device.Store().PutFile(kControlPanelPath, "ROM module ctlpnl.exe\n", kRomModule);
    device.Store().PutFile(cplmain::kLibraryPath, "ROM module cplmain.cpl\n", kRomModule);
}

}  // namespace ce
