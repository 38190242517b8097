// The Pocket PC menu bar: a strip of soft keys along the bottom of the screen, made by
// SHCreateMenuBar from a menu-bar definition, its menu and the module's string table. It
// shows and hides with its owner and stays just in front of it. Lifting the stylus on a key
// sends its command to the owner as WM_COMMAND, or opens the key's popup above it.
// Programs change the keys with the toolbar messages (TB_INSERTBUTTON, TB_DELETEBUTTON, ...);
// TB_GETRECT answers in the bar's own coordinates.
#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_look.h"
#include "platform/controls/menu.h"
#include "platform/controls/standard_classes.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/resources.h"
#include "platform/shell/full_screen.h"

namespace ce {

namespace {

// Runs the soft-key bar from creation to destruction. SHCreateMenuBar fills a BarState with keys,
// from a menu or a resource definition, and hands it to CreateWindowExW; BarProc attaches it to
// the window at WM_NCCREATE and frees it at WM_NCDESTROY. Key rectangles are not stored: KeyRects
// measures them afresh for painting, hit testing, placing popups and answering TB_GETRECT, so
// these agree after the keys change. A tap runs from button down, which marks the key and takes
// the capture, to button up, which calls Press. FollowOwner ties the finished window to its
// owner's visibility.
constexpr const WCHAR* kBarClass = u"menu_worker";
constexpr COLORREF kBarColour = RGB(0xDE, 0xDF, 0xE6);

// A key's place in BarState::keys is its toolbar index, while `command` is what programs mostly
// look it up by. Keys made by KeyFrom keep `popup` at -1, so they send their command when pressed.
struct SoftKey {
    int image = I_IMAGENONE;
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    DWORD_PTR data = 0;
    std::u16string text;
    int popup = -1;  // the index of its popup in the bar's menu
};

// Allocated by SHCreateMenuBar and owned by the window once it exists. `menu` is destroyed with
// the bar, also when the caller supplied it with SHCMBF_HMENU. `instance` is the module that
// string ids are loaded from.
struct BarState {
    HWND owner{};
    HINSTANCE instance{};
    HMENU menu{};
    DWORD flags = 0;
    std::vector<SoftKey> keys;
    // The index of the key held down, or -1. It goes with `tracking`, which is set from button
    // down until button up or loss of the capture.
    int pressed = -1;
    bool tracking = false;
};

int BarHeight() {
    return 26 * look::Scale();
}

bool Shows(const SoftKey& key) {
    return !(key.state & TBSTATE_HIDDEN);
}

// Each key's rectangle in the bar's client area, left to right.
std::vector<RECT> KeyRects(HWND bar, const BarState& state) {
    int s = look::Scale();
    RECT client{};
    GetClientRect(bar, &client);
    HDC dc = GetDC(bar);
    // Paint draws with the same font, so the widths fit the text. At scale 1, text 50 pixels wide
    // gives a key of 66, and text 10 wide gives the minimum of 36.
    HFONT font = look::ControlFont(true);
    std::vector<RECT> rects;
    int x = 0;
    for (const SoftKey& key : state.keys) {
        int w = 0;
        // A hidden key still gets an entry, of zero width, so that rects[i] belongs to keys[i].
        // This test comes first so that a hidden separator takes no room either.
        if (!Shows(key))
            w = 0;
        else if (key.style & TBSTYLE_SEP)
            w = 6 * s;
        else
            w = std::max<int>(36 * s, look::TextSize(dc, key.text.c_str(), font).cx + 16 * s);
        rects.push_back(RECT{x, client.top, x + w, client.bottom});
        x += w;
    }
    DeleteObject(font);
    ReleaseDC(bar, dc);
    return rects;
}

void Paint(HWND bar, const BarState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(bar, &client);
    int s = look::Scale();
    look::Fill(dc, client, kBarColour);
    look::Fill(dc, RECT{client.left, client.top, client.right, client.top + s}, look::kGrey);
    HFONT font = look::ControlFont(true);
    auto rects = KeyRects(bar, state);
    for (size_t i = 0; i < state.keys.size(); ++i) {
        const SoftKey& key = state.keys[i];
        if (!Shows(key) || (key.style & TBSTYLE_SEP)) continue;
        RECT r = rects[i];
        bool lit = static_cast<int>(i) == state.pressed;
        // The fill starts below the grey line along the top, which stays whole above a pressed
        // key.
        if (lit) look::Fill(dc, RECT{r.left, r.top + s, r.right, r.bottom}, look::kHighlight);
        COLORREF ink = !(key.state & TBSTATE_ENABLED) ? look::kGrey : lit ? look::kPaper : look::kInk;
        look::Text(dc, key.text.c_str(), r, DT_CENTER | DT_VCENTER, ink, font);
    }
    // Either the bar's own flag or the parts its owner hides can suppress this key. It is drawn
    // after the soft keys and so lies over any that reach the right end.
    if (!(state.flags & SHCMBF_HIDESIPBUTTON) && !(ShellPartsHiddenBy(state.owner) & SHFS_HIDESIPBUTTON)) {
        // The input panel's key at the right end: a small keyboard.
        RECT sip{client.right - 28 * s, client.top + 6 * s, client.right - 6 * s, client.bottom - 5 * s};
        look::Frame(dc, sip, look::kInk, s);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col) {
                int x = sip.left + 3 * s + col * 4 * s, y = sip.top + 3 * s + row * 5 * s;
                look::Fill(dc, RECT{x, y, x + 2 * s, y + 2 * s}, look::kInk);
            }
    }
    DeleteObject(font);
    EndPaint(bar, &ps);
}

int KeyAt(HWND bar, const BarState& state, POINT p) {
    auto rects = KeyRects(bar, state);
    for (size_t i = 0; i < rects.size(); ++i) {
        const SoftKey& key = state.keys[i];
        if (!Shows(key) || (key.style & TBSTYLE_SEP)) continue;
        // Right and bottom edges are excluded, so of two keys meeting at x = 36 the second gets a
        // tap at 36. Disabled keys are reported too; the caller tests for them.
        if (p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top && p.y < rects[i].bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the first match, so of keys sharing a command, such as the 0 of separators and popup
// keys taken from a menu, only the leftmost is found.
int IndexOfCommand(const BarState& state, WPARAM command) {
    for (size_t i = 0; i < state.keys.size(); ++i)
        if (state.keys[i].command == static_cast<int>(command)) return static_cast<int>(i);
    return -1;
}

// A toolbar string is either a pointer to the text or the id of a string in the module.
std::u16string TextOf(const BarState& state, INT_PTR string) {
    if (string == -1) return {};
    // Values this small are string ids, not addresses. The buffer holds at most 127 characters and
    // the terminator, and a string that fails to load leaves the key without text.
    if (string >= 0 && string < 0x10000) {
        WCHAR buffer[128];
        int n = LoadStringW(state.instance, static_cast<UINT>(string), buffer, 128);
        return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
    }
    // Any other value is taken as the address of a zero-terminated string, which is copied so that
    // the key does not depend on the caller's buffer.
    return std::u16string(reinterpret_cast<const WCHAR*>(string));
}

SoftKey KeyFrom(const BarState& state, const TBBUTTON& b) {
    SoftKey key;
    key.image = b.iBitmap;
    key.command = b.idCommand;
    key.state = b.fsState;
    key.style = b.fsStyle;
    key.data = b.dwData;
    key.text = TextOf(state, b.iString);
    return key;
}

void Press(HWND bar, BarState& state, int key) {
    // Copies, because the owner may change the keys or destroy the bar while it handles the popup
    // or the command; nothing is read from `state` after that.
    const SoftKey k = state.keys[key];
    HWND owner = state.owner;
    if (k.popup >= 0 && state.menu) {
        if (HMENU sub = GetSubMenu(state.menu, k.popup)) {
            auto rects = KeyRects(bar, state);
            POINT corner{rects[key].left, 0};
            ClientToScreen(bar, &corner);
            TrackPopupMenuEx(sub, TPM_LEFTALIGN | TPM_BOTTOMALIGN, corner.x, corner.y, owner, nullptr);
            return;
        }
    }
    // Reached by a key without a popup, and also by one whose popup cannot be found in the menu.
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(k.command, 0), static_cast<LPARAM>(bar.value));
}

// The metrics are read anew, so the bar fits the screen as it is now: 240 by 320 at scale 1 puts
// its top at y = 294.
void Relayout(HWND bar) {
    int h = BarHeight();
    MoveWindow(bar, 0, GetSystemMetrics(SM_CYSCREEN) - h, GetSystemMetrics(SM_CXSCREEN), h, TRUE);
}

LRESULT OnToolbarMessage(HWND bar, BarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    int n = static_cast<int>(state.keys.size());
    // wParam is an index for some messages and a count for TB_ADDBUTTONS. Where it is a command,
    // the case goes through IndexOfCommand instead.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto changed = [&] { InvalidateRect(bar, nullptr, FALSE); };
    switch (message) {
        case TB_INSERTBUTTON: {
            auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
            if (!b || index < 0) return FALSE;
            state.keys.insert(state.keys.begin() + std::min(index, n), KeyFrom(state, *b));
            changed();
            return TRUE;
        }
        case TB_ADDBUTTONS: {
            auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
            if (!b) return FALSE;
            for (int i = 0; i < index; ++i) state.keys.push_back(KeyFrom(state, b[i]));
            changed();
            return TRUE;
        }
        case TB_DELETEBUTTON:
            if (index < 0 || index >= n) return FALSE;
            state.keys.erase(state.keys.begin() + index);
            if (state.pressed == index) state.pressed = -1;
            changed();
            return TRUE;
        case TB_BUTTONCOUNT:
            return n;
        case TB_BUTTONSTRUCTSIZE:
            return 0;
        case TB_COMMANDTOINDEX:
            return IndexOfCommand(state, wParam);
        case TB_GETBUTTON: {
            auto* out = reinterpret_cast<TBBUTTON*>(lParam);
            if (!out || index < 0 || index >= n) return FALSE;
            const SoftKey& k = state.keys[index];
            *out = TBBUTTON{};
            out->iBitmap = k.image;
            out->idCommand = k.command;
            out->fsState = k.state;
            out->fsStyle = k.style;
            out->dwData = k.data;
            // Points into the key's own text, so the caller may use it only until the keys next
            // change.
            out->iString = reinterpret_cast<INT_PTR>(k.text.c_str());
            return TRUE;
        }
        case TB_GETRECT:
        case TB_GETITEMRECT: {
            int i = message == TB_GETRECT ? IndexOfCommand(state, wParam) : index;
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (i < 0 || i >= n || !out) return FALSE;
            *out = KeyRects(bar, state)[i];
            return TRUE;
        }
        case TB_ENABLEBUTTON:
        case TB_HIDEBUTTON:
        case TB_CHECKBUTTON:
        case TB_PRESSBUTTON: {
            int i = IndexOfCommand(state, wParam);
            if (i < 0) return FALSE;
            // Each message changes one bit of the state and leaves the others alone: hiding an
            // enabled key gives TBSTATE_ENABLED | TBSTATE_HIDDEN, and showing it again gives
            // TBSTATE_ENABLED.
            BYTE bit = message == TB_ENABLEBUTTON ? TBSTATE_ENABLED
                       : message == TB_HIDEBUTTON ? TBSTATE_HIDDEN
                       : message == TB_CHECKBUTTON ? TBSTATE_CHECKED
                                                   : TBSTATE_PRESSED;
            if (LOWORD(lParam))
                state.keys[i].state |= bit;
            else
                state.keys[i].state &= static_cast<BYTE>(~bit);
            changed();
            return TRUE;
        }
        case TB_ISBUTTONENABLED: {
            int i = IndexOfCommand(state, wParam);
            return i >= 0 && (state.keys[i].state & TBSTATE_ENABLED) ? TRUE : FALSE;
        }
        case TB_GETSTATE: {
            int i = IndexOfCommand(state, wParam);
            // An unknown command gives -1, since 0 is a real state: a key that is shown but
            // disabled.
            return i >= 0 ? state.keys[i].state : -1;
        }
        case TB_SETSTATE: {
            int i = IndexOfCommand(state, wParam);
            if (i < 0) return FALSE;
            state.keys[i].state = static_cast<BYTE>(LOWORD(lParam));
            changed();
            return TRUE;
        }
        default:
            return 0;
    }
}

LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(bar, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProcW(bar, message, wParam, lParam);
    }
    auto* state = ControlState<BarState>(bar);
    if (!state) return DefWindowProcW(bar, message, wParam, lParam);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_NCDESTROY:
            // Cleared before the delete, so a message sent during the cleanup finds no state
            // rather than freed memory.
            SetWindowLongPtrW(bar, 0, 0);
            if (state->menu) DestroyMenu(state->menu);
            delete state;
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(bar, *state);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int key = KeyAt(bar, *state, p);
            if (key < 0 || !(state->keys[key].state & TBSTATE_ENABLED)) return 0;
            state->pressed = key;
            state->tracking = true;
            // With the capture, the button up reaches the bar even when the stylus is lifted
            // elsewhere.
            SetCapture(bar);
            InvalidateRect(bar, nullptr, FALSE);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!state->tracking) return 0;
            // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for
            // a lost capture.
            state->tracking = false;
            int key = state->pressed;
            state->pressed = -1;
            ReleaseCapture();
            InvalidateRect(bar, nullptr, FALSE);
            // Only a lift over the key first touched counts. Press comes last because the owner
            // may destroy the bar during it, and `state` with it.
            if (key >= 0 && key == KeyAt(bar, *state, p)) Press(bar, *state, key);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (state->tracking) {
                state->tracking = false;
                state->pressed = -1;
                InvalidateRect(bar, nullptr, FALSE);
            }
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET) Relayout(bar);
            return 0;
        case SHCMBM_GETMENU:
            return static_cast<LRESULT>(state->menu.value);
        case SHCMBM_GETSUBMENU: {
            int i = IndexOfCommand(*state, static_cast<WPARAM>(lParam));
            if (i < 0 || state->keys[i].popup < 0 || !state->menu) return 0;
            return static_cast<LRESULT>(GetSubMenu(state->menu, state->keys[i].popup).value);
        }
        default:
            if (message >= TB_ENABLEBUTTON && message <= TB_ADDBUTTONSW)
                return OnToolbarMessage(bar, *state, message, wParam, lParam);
            return DefWindowProcW(bar, message, wParam, lParam);
    }
}

// `i` counts words, not bytes: 2 reads bytes 4 and 5, low byte first.
uint16_t WordAt(const uint8_t* data, size_t i) {
    return static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
}

// The definition's keys; false when it is malformed.
bool ReadDefinition(BarState& state, const ResourceBytes& bytes, uint16_t* menuId) {
    if (bytes.size < 4) return false;
    *menuId = WordAt(bytes.data, 0);
    uint16_t count = WordAt(bytes.data, 1);
    // Two header words, the menu id and the count, come before 14 bytes for each key: 2 keys need
    // 32 bytes. After this test the reads in the loop stay inside `bytes`.
    if (bytes.size < 4u + count * 14u) return false;
    for (uint16_t k = 0; k < count; ++k) {
        size_t at = 2 + k * 7u;
        SoftKey key;
        // Sign-extended, so that 0xFFFE becomes -2, the value of I_IMAGENONE, instead of 65534.
        key.image = static_cast<int16_t>(WordAt(bytes.data, at));
        key.command = WordAt(bytes.data, at + 1);
        key.state = static_cast<BYTE>(WordAt(bytes.data, at + 2));
        key.style = static_cast<BYTE>(WordAt(bytes.data, at + 3));
        uint16_t string = WordAt(bytes.data, at + 4);
        uint16_t popup = WordAt(bytes.data, at + 6);
        key.popup = popup == NOMENU ? -1 : popup;
        if (string) key.text = TextOf(state, string);
        state.keys.push_back(std::move(key));
    }
    return true;
}

}  // namespace

WNDCLASSW MenuBarClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BarProc;
    wc.lpszClassName = kBarClass;
    return wc;
}

// Makes `bar` show and hide with `owner` and stay in front of it.
void FollowOwner(HWND bar, HWND owner) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(bar.value);
    auto o = ws.Find(owner.value);
    if (!w || !o) return;
    w->followsOwner = true;
    // The style is set directly rather than through ShowWindow, so the window system has to be
    // told of the change and the bar invalidated here. Under a hidden owner the bar keeps its
    // style and stays hidden for now.
    if (o->style & WS_VISIBLE) {
        w->style |= WS_VISIBLE;
        ws.PaintableChanged();
        ws.Invalidate(*w, nullptr, true);
    }
    ws.PlaceFollowers(*o);
}

}  // namespace ce

using namespace ce;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* state = new BarState;
    state->owner = info->hwndParent;
    state->instance = info->hInstRes;
    state->flags = info->dwFlags;
    if (info->dwFlags & SHCMBF_HMENU) {
        // The keys are the menu's items; a popup item opens its popup from its key.
        state->menu = HMENU(info->nToolBarId);
        auto menu = FindMenu(state->menu);
        if (!menu) {
            delete state;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        auto items = menu->Items();
        for (size_t i = 0; i < items.size(); ++i) {
            SoftKey key;
            key.command = static_cast<int>(items[i].id);
            key.text = items[i].text;
            key.style = items[i].IsSeparator() ? TBSTYLE_SEP : TBSTYLE_BUTTON;
            key.state = items[i].Enabled() ? TBSTATE_ENABLED : 0;
            // Each item makes exactly one key, so `i` is also the position GetSubMenu expects.
            key.popup = items[i].IsPopup() ? static_cast<int>(i) : -1;
            state->keys.push_back(std::move(key));
        }
    } else if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        uint32_t error = 0;
        ResourceBytes bytes = FindModuleResource(info->hInstRes.value, MAKEINTRESOURCE(info->nToolBarId), RT_RCDATA,
                                                 &error);
        uint16_t menuId = 0;
        if (!bytes.data) {
            delete state;
            SetLastError(error);
            return FALSE;
        }
        if (!ReadDefinition(*state, bytes, &menuId)) {
            delete state;
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        if (menuId) state->menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCE(menuId));
        bool needsMenu = std::any_of(state->keys.begin(), state->keys.end(), [](const SoftKey& k) { return k.popup >= 0; });
        if (needsMenu && !state->menu) {
            delete state;
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
    }
    int h = BarHeight();
    // Created without WS_VISIBLE, since FollowOwner shows the bar if its owner is visible.
    // WS_EX_NOACTIVATE keeps a tap on the bar from taking activation away from the owner.
    HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, kBarClass, u"", WS_POPUP, 0, GetSystemMetrics(SM_CYSCREEN) - h,
                               GetSystemMetrics(SM_CXSCREEN), h, info->hwndParent, nullptr, info->hInstRes, state);
    if (!bar) {
        if (state->menu && !(info->dwFlags & SHCMBF_HMENU)) DestroyMenu(state->menu);
        delete state;
        return FALSE;
    }
    FollowOwner(bar, info->hwndParent);
    info->hwndMB = bar;
    return TRUE;
}

HWND SHFindMenuBar(HWND owner) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    for (uint32_t h : ws.topLevel) {
        auto w = ws.Find(h);
        // The class and `followsOwner` together tell a bar from other windows with the same owner,
        // such as dialogs. The first match in `topLevel` order is returned.
        if (w && w->owner == owner.value && w->followsOwner && w->cls && w->cls->name == kBarClass) return HWND(h);
    }
    return HWND();
}
