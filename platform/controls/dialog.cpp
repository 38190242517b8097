// The dialog manager: dialogs made from templates (modeless and modal), the dialog class's
// window procedure DefDlgProcW, EndDialog and the dialog keyboard. A dialog's own record
// lives behind its last extra window slot and goes with the window; a modal loop keeps a
// share of it so the result outlives the window.
#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/controls/dialog.h"
#include "platform/controls/dialog_template.h"
#include "platform/controls/dialog_units.h"
#include "platform/controls/standard_classes.h"
#include "platform/kernel/device.h"
#include "platform/kernel/resources.h"

namespace ce {

namespace {

constexpr int kStateSlot = 12;  // after DWL_MSGRESULT, DWL_DLGPROC and DWL_USER

// One record is shared by the window, whose slot owns a heap-allocated share, and by RunModal,
// which holds a second one. Thus the result can still be read after WM_NCDESTROY has deleted the
// window's share.
struct DialogState {
    HFONT font{};
    bool ownsFont = false;
    // Pixels that four horizontal and eight vertical dialog units take up; with this default one
    // unit is one pixel.
    SIZE base{4, 8};
    INT_PTR result = 0;
    bool ended = false;
    bool modal = false;
    HWND focus{};  // the control that had the focus when the dialog was last left
    bool fullScreen = false;
};
using StateShare = std::shared_ptr<DialogState>;

// The slot holds a pointer to a shared_ptr, not to the record itself. It is null until WM_NCCREATE
// stores it and again once WM_NCDESTROY has cleared it.
StateShare* ShareOf(HWND dialog) {
    return reinterpret_cast<StateShare*>(GetWindowLongPtrW(dialog, kStateSlot));
}
// The pointer is borrowed. Destroying a modeless dialog drops the last share, so nothing may use
// the record after DestroyWindow returns.
DialogState* StateOf(HWND dialog) {
    StateShare* share = ShareOf(dialog);
    return share ? share->get() : nullptr;
}

// Messages whose dialog-procedure result is the message's result itself, not DWL_MSGRESULT.
bool ReturnsOwnResult(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

// The controls that take the focus by Tab, in template order.
std::vector<HWND> TabStops(HWND dialog) {
    // The list is built anew at each call, so it follows controls that were shown, hidden, enabled
    // or disabled in the meantime. Only direct children are looked at.
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        // The control's own WS_VISIBLE bit is tested rather than IsWindowVisible: while the dialog
        // is being built it is still hidden, and IsWindowVisible would then reject its controls
        // too.
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(c);
    }
    return stops;
}

// Null when no control qualifies; FocusDialog then gives the focus to the dialog window itself.
HWND FirstTabStop(HWND dialog) {
    auto stops = TabStops(dialog);
    return stops.empty() ? HWND() : stops.front();
}

void FocusDialog(HWND dialog, DialogState& state) {
    // The remembered control may have been destroyed since it was stored, so IsChild checks it
    // before it is used.
    HWND target = state.focus && IsChild(dialog, state.focus) ? state.focus : FirstTabStop(dialog);
    SetFocus(target ? target : dialog);
}

// Reached when the dialog procedure left the message unhandled. The record may be missing, as for
// a window of the dialog class that was not built from a template, so each case has to allow for
// null.
LRESULT DefaultHandling(HWND dialog, DialogState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETFONT:
            return state ? static_cast<LRESULT>(state->font.value) : 0;
        case WM_SETFONT:
            if (state) state->font = HFONT(static_cast<uint32_t>(wParam));
            return 0;
        case WM_ACTIVATE:
            if (!state) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Only a control of this dialog is remembered; if the focus is elsewhere, the
                // earlier choice stays.
                if (focus && IsChild(dialog, focus)) state->focus = focus;
            } else {
                FocusDialog(dialog, *state);
            }
            return 0;
        case WM_SETTINGCHANGE:
            // Other setting changes, and dialogs not marked by KeepDialogFullScreen, end here
            // without a move.
            if (state && state->fullScreen && wParam == SETTINGCHANGE_RESET) {
                RECT r = FullScreenDialogRect();
                MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            }
            return 0;
        case WM_CLOSE: {
            // Closing is Cancel, unless the dialog has a Cancel button that is disabled.
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            // Nothing is destroyed here: the dialog procedure gets the command and decides whether
            // to call EndDialog. Without a Cancel button the command is still posted, with 0 as
            // its control handle.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         static_cast<LPARAM>(cancel.value));
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

// Carries the share through CreateWindowExW to WM_NCCREATE. It lives on the stack of
// CreateFromTemplate, so DefDlgProcW copies the share and keeps no pointer to this.
struct Creation {
    StateShare share;
};

// Builds the dialog from its template; null (and nothing left behind) when the window or a
// control cannot be made.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM initParam,
                        bool modal, StateShare* shareOut) {
    auto share = std::make_shared<DialogState>();
    share->modal = modal;
    if (t.hasFont) {
        LOGFONTW request = DialogFontRequest(t.face, t.pointSize, t.weight, t.italic);
        share->font = CreateFontIndirectW(&request);
        share->ownsFont = share->font != nullptr;
    }
    // The units must be measured before any coordinate is converted. If there is no font, or it
    // could not be made, the handle is null and the system font is measured.
    share->base = DialogBaseUnits(share->font);
    SIZE b = share->base;
    // With a base of 6 by 13, an x of 7 gives 11 pixels (42 / 4, rounded) and a cx of 50 gives 75,
    // so the right edge is at 86.
    RECT px{DialogX(t.x, b), DialogY(t.y, b), DialogX(t.x, b) + DialogX(t.cx, b), DialogY(t.y, b) + DialogY(t.cy, b)};

    // A child window cannot own a dialog, so the search climbs to the first window without
    // WS_CHILD.
    HWND topOwner = owner;
    while (topOwner && (GetWindowLongW(topOwner, GWL_STYLE) & WS_CHILD)) topOwner = GetParent(topOwner);
    POINT origin{0, 0};
    // The template's position counts from the owner's client area; with DS_ABSALIGN, or without an
    // owner, it counts from the corner of the screen.
    if (topOwner && !(t.style & DS_ABSALIGN)) ClientToScreen(topOwner, &origin);

    std::u16string cls = t.className.Empty() ? std::u16string(u"Dialog") : ControlClassOf(t.className);
    Creation creation{share};
    // WS_VISIBLE is held back so that the resizing and the making of the controls are not seen;
    // the dialog is shown after WM_INITDIALOG.
    HWND dialog = CreateWindowExW(t.exStyle, cls.c_str(), t.title.c_str(), t.style & ~WS_VISIBLE, 0, 0,
                                  px.right - px.left, px.bottom - px.top, topOwner, nullptr, instance, &creation);
    if (!dialog) {
        // If the window got as far as WM_NCDESTROY, that handler has deleted the font and cleared
        // ownsFont, so it is not deleted twice.
        if (share->ownsFont) DeleteObject(share->font);
        return HWND();
    }
    // The template gives the client area; the frame goes around it.
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // The difference between window and client size is the frame. If 200 pixels are wanted and the
    // trial window is 200 wide with a client width of 196, the final width is 204.
    int width = (px.right - px.left) + (window.right - window.left) - client.right;
    int height = (px.bottom - px.top) + (window.bottom - window.top) - client.bottom;
    int x = origin.x + px.left, y = origin.y + px.top;
    if (t.style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Set only now, so the dialog procedure does not see the creation messages or the sizing
    // above. It must be set before WM_INITDIALOG is sent.
    SetWindowLongPtrW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (share->font) SendMessageW(dialog, WM_SETFONT, static_cast<WPARAM>(share->font.value), FALSE);

    // The order of creation matters: it becomes the order of the children that TabStops walks.
    for (const DialogItemTemplate& item : t.items) {
        // Position and size are mapped apart, so a control's size does not depend on where it is.
        RECT r{DialogX(item.x, b), DialogY(item.y, b), DialogX(item.x, b) + DialogX(item.cx, b),
               DialogY(item.y, b) + DialogY(item.cy, b)};
        std::u16string itemClass = ControlClassOf(item.className);
        HWND control = CreateWindowExW(item.exStyle, itemClass.c_str(), item.title.text.c_str(),
                                       item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                       dialog, HMENU(item.id), instance,
                                       item.creationData.empty()
                                           ? nullptr
                                           : const_cast<uint8_t*>(item.creationData.data()));
        if (!control) {
            // Destroying the dialog also removes the controls made so far and, through
            // WM_NCDESTROY, the window's share and the font. The share is not handed out, which
            // tells RunModal that creation failed.
            DestroyWindow(dialog);
            return HWND();
        }
        if (share->font) SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(share->font.value), FALSE);
    }

    HWND first = FirstTabStop(dialog);
    // The answer TRUE asks for the default focus; FALSE means the dialog procedure has chosen the
    // focus itself.
    LRESULT focusDefault = SendMessageW(dialog, WM_INITDIALOG, static_cast<WPARAM>(first.value), initParam);
    // EndDialog destroys a modeless dialog at once, but only marks a modal one. A modal dialog
    // ended in WM_INITDIALOG therefore gets past this test, and RunModal skips its loop.
    if (!IsWindow(dialog)) return HWND();  // ended during its initialisation
    // A modal dialog is shown even if its template lacks WS_VISIBLE, since its owner is disabled
    // and the user must be able to answer it.
    if (modal || (t.style & WS_VISIBLE)) {
        if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
    }
    // A dialog that is not in the foreground leaves the focus alone here; WM_ACTIVATE sets it when
    // the dialog becomes active.
    if (focusDefault && IsWindowVisible(dialog) && GetForegroundWindow() == dialog) FocusDialog(dialog, *share);
    if (shareOut) *shareOut = share;
    return dialog;
}

std::optional<DialogTemplate> TemplateAt(LPCDLGTEMPLATE dialogTemplate, size_t size) {
    if (!dialogTemplate) return std::nullopt;
    return ParseDialogTemplate(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(dialogTemplate), size));
}

// The dialog resource's bytes; none when the module has no such dialog.
std::optional<DialogTemplate> TemplateResource(HINSTANCE instance, LPCWSTR name) {
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(instance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(instance, found);
    // A resource that cannot be loaded and one of zero size count as missing, just like an unknown
    // name.
    if (!bytes || !size) return std::nullopt;
    return TemplateAt(static_cast<LPCDLGTEMPLATE>(bytes), size);
}

// An in-memory template carries no size; one that is a module's resource is read no further
// than that resource, any other at most this far.
constexpr size_t kInMemoryLimit = 64 * 1024;

std::optional<DialogTemplate> TemplateInMemory(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate) {
    ResourceBytes resource = ModuleResourceAt(instance.value, dialogTemplate);
    return TemplateAt(dialogTemplate, resource.data ? resource.size : kInMemoryLimit);
}

// The order is fixed: disable the owner, build the dialog, run messages until it ends, enable the
// owner, destroy the dialog. The result is -1 when no dialog could be made.
INT_PTR RunModal(const std::optional<DialogTemplate>& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                 LPARAM initParam) {
    if (!t) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return -1;
    }
    HWND topOwner = owner;
    while (topOwner && (GetWindowLongW(topOwner, GWL_STYLE) & WS_CHILD)) topOwner = GetParent(topOwner);
    // Remembers whether the owner was enabled. One that was already disabled, say by an outer
    // modal dialog, must stay so when this one ends.
    bool disabledOwner = topOwner && IsWindowEnabled(topOwner);
    if (disabledOwner) EnableWindow(topOwner, FALSE);
    StateShare share;
    HWND dialog = CreateFromTemplate(instance, *t, owner, proc, initParam, true, &share);
    if (!dialog && !share) {
        if (disabledOwner) EnableWindow(topOwner, TRUE);
        return -1;
    }
    MSG msg;
    // The window may also be destroyed without EndDialog. The loop then stops too, and the share
    // still supplies the result, which is 0 if none was set.
    while (dialog && IsWindow(dialog) && !share->ended) {
        // No window filter is given, so the thread's other windows keep getting their messages
        // while the dialog is up.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the thread's own loop sees it
            break;
        }
        if (got < 0) break;
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = share ? share->result : -1;
    // The owner comes back before the dialog goes, so it is the one to take the foreground.
    if (disabledOwner) EnableWindow(topOwner, TRUE);
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(dialog, message, wParam, lParam);
}

}  // namespace

// Only sets the mark; the dialog is first moved at the next SETTINGCHANGE_RESET, so the caller
// does the initial fitting.
bool KeepDialogFullScreen(HWND dialog) {
    DialogState* state = StateOf(dialog);
    if (!state) return false;
    state->fullScreen = true;
    return true;
}

// The top edge is the part of the screen height that SM_CYFULLSCREEN leaves out: with 320 and 294
// lines it is 26.
RECT FullScreenDialogRect() {
    int top = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYFULLSCREEN);
    return RECT{0, top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

WNDCLASSW DialogClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DialogClassProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = u"Dialog";
    // The extra bytes must reach beyond kStateSlot, or the record has no place. The same holds for
    // a program's own class that uses DefDlgProcW.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    return wc;
}

}  // namespace ce

using namespace ce;

// Runs in a fixed order: attach the record, ask the dialog procedure, tear down on WM_NCDESTROY,
// and only then fall back to the default handling.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* creation = cs ? static_cast<Creation*>(cs->lpCreateParams) : nullptr;
        // The check for an existing share keeps a repeated WM_NCCREATE from replacing the first
        // one and leaking it.
        if (creation && !ShareOf(dialog))
            SetWindowLongPtrW(dialog, kStateSlot, reinterpret_cast<LONG_PTR>(new StateShare(creation->share)));
    }
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWL_DLGPROC));
    // The dialog procedure also gets WM_NCDESTROY, before the record is released, so it can still
    // reach it then.
    BOOL handled = proc ? proc(dialog, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) {
        if (StateShare* share = ShareOf(dialog)) {
            // The slot is cleared first, so that a message arriving during the cleanup finds no
            // record instead of a deleted one.
            SetWindowLongPtrW(dialog, kStateSlot, 0);
            if ((*share)->ownsFont) DeleteObject((*share)->font);
            (*share)->font = HFONT();
            (*share)->ownsFont = false;
            delete share;
        }
        return 0;
    }
    if (handled) {
        // For the colour messages the value is a brush handle the control paints with, so it must
        // go back unchanged.
        if (ReturnsOwnResult(message)) return handled;
        return GetWindowLongPtrW(dialog, DWL_MSGRESULT);
    }
    if (message == WM_INITDIALOG) return TRUE;  // unhandled: the default focus
    return DefaultHandling(dialog, StateOf(dialog), message, wParam, lParam);
}

// Returns as soon as the dialog is built. The caller's message loop has to pass messages to
// IsDialogMessageW for the dialog keys to work.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
    auto t = TemplateInMemory(instance, dialogTemplate);
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HWND();
    }
    return CreateFromTemplate(instance, *t, owner, proc, initParam, false, nullptr);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    auto t = TemplateResource(instance, templateName);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return HWND();
    }
    return CreateFromTemplate(instance, *t, owner, proc, initParam, false, nullptr);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    return RunModal(TemplateResource(instance, templateName), instance, owner, proc, initParam);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
    return RunModal(TemplateInMemory(instance, dialogTemplate), instance, owner, proc, initParam);
}

// A modal dialog is only marked here, because RunModal must enable the owner before the window
// goes. A modeless one has no such loop and is destroyed on the spot.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = StateOf(dialog);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->result = result;
    state->ended = true;
    WCHAR title[128] = {};
    GetWindowTextW(dialog, title, 128);
    Device::Current().TraceLog().Record("dialog", {{"op", "end"},
                                                   {"title", std::u16string_view(title)},
                                                   {"hwnd", dialog.value},
                                                   {"result", static_cast<int64_t>(result)},
                                                   {"modal", state->modal}});
    // The mark alone would not end the loop while GetMessageW is waiting, so an empty message is
    // posted to make it test the mark again.
    if (state->modal) {
        PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the dialog's loop
        return TRUE;
    }
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
    return TRUE;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it a second time.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !msg->hwnd) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_TAB: {
                auto stops = TabStops(dialog);
                // Tab is swallowed even when there is nowhere to go.
                if (stops.empty()) return TRUE;
                HWND focus = GetFocus();
                size_t at = 0;
                while (at < stops.size() && stops[at] != focus) ++at;
                bool back = GetKeyState(VK_SHIFT) < 0;
                // If the focus is on no tab stop, the first one gets it in either direction.
                // Otherwise the index wraps: with three stops, Shift+Tab from 0 gives (0 + 3 - 1)
                // % 3 = 2; adding the size keeps the unsigned value from going below zero.
                size_t next = at == stops.size() ? 0
                              : back             ? (at + stops.size() - 1) % stops.size()
                                                 : (at + 1) % stops.size();
                SetFocus(stops[next]);
                return TRUE;
            }
            case VK_RETURN:
            case VK_ESCAPE: {
                int id = msg->wParam == VK_RETURN ? IDOK : IDCANCEL;
                HWND button = GetDlgItem(dialog, id);
                // A disabled button blocks its key. A missing one does not: the command is sent
                // anyway, with a null handle.
                if (button && !IsWindowEnabled(button)) return TRUE;
                // The command is sent, not posted, so the dialog may already be ended or destroyed
                // when this returns.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(button.value));
                return TRUE;
            }
            default:
                break;
        }
    }
    // The keys handled above return before TranslateMessage and so make no characters; this
    // catches such characters when they are posted on their own.
    if (msg->message == WM_CHAR && (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Uses the base units measured at creation; a later WM_SETFONT does not change them.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = StateOf(dialog);
    if (!state || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = DialogUnitsToPixels(*rect, state->base);
    return TRUE;
}
