// The "edit" class, one line: text the user types at the caret (WM_CHAR from the keyboard),
// a selection made by the stylus, Shift and the arrow keys, and the parent told of every
// change by EN_UPDATE (before the line is drawn again) and EN_CHANGE (after). A read-only
// line ignores typing but takes any text a program sets. With ES_AUTOHSCROLL the text
// slides sideways so the caret stays in view; without it typing stops at the right edge.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/controls/control_look.h"
#include "platform/controls/edit_buffer.h"
#include "platform/controls/standard_classes.h"

namespace ce {

namespace {

// Read-only and disabled lines lie on the dialog grey, so they do not look like a place to type.
constexpr int kReadOnlyPaperColour = COLOR_BTNFACE;

// One record per window, kept in window slot 0 from WM_NCCREATE until WM_NCDESTROY deletes it.
struct EditState {
    EditBuffer buffer;
    HFONT font{};    // null: the system font
    int scroll = 0;  // pixels of the text hidden at the left
    bool focused = false;
    bool modified = false;
    bool tracking = false;  // the stylus went down on the line and is still down
};

// The style is read from the window each time and not kept in EditState, so a change such as
// EM_SETREADONLY takes effect at once.
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}
bool IsReadOnly(HWND hwnd) {
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

// The text as it is drawn (stars for a password).
std::u16string Shown(HWND hwnd, const EditState& state) {
    // There is one star for each character, so the measured boundaries still match the positions
    // in the buffer.
    if (StyleOf(hwnd) & ES_PASSWORD) return std::u16string(state.buffer.Length(), u'*');
    return state.buffer.Text();
}

// Where the text lies: the client area less a small margin each side.
RECT FormatRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    int m = look::Scale();
    // The two limits keep left from passing right in a very narrow window: a client width of 1
    // with a margin of 1 gives an empty rectangle from 1 to 1.
    r.left = std::min(r.left + m, r.right);
    r.right = std::max(r.right - m, r.left);
    return r;
}

int CaretWidth() {
    return look::Scale();
}

HFONT FontOf(const EditState& state) {
    return state.font ? state.font : HFONT(GetStockObject(SYSTEM_FONT));
}

// The x of each boundary between characters (0 .. length), from the start of the text, and
// the height of a line.
struct Metrics {
    // Holds one entry more than the text has characters, so a caret behind the last character is a
    // valid index too. Characters 6 and 7 pixels wide give 0, 6, 13.
    std::vector<int> x{0};
    int lineHeight = 0;
    int Width() const { return x.back(); }
};

Metrics Measure(HDC dc, const std::u16string& text, HFONT font) {
    Metrics m;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    m.lineHeight = tm.tmHeight;
    // Empty text is not measured; the single 0 already in the list is its only boundary.
    if (!text.empty()) {
        std::vector<int> extents(text.size());
        SIZE size{};
        int fit = 0;
        GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), INT_MAX, &fit, extents.data(),
                              &size);
        // The extents are running totals from the start of the text, so they can be appended as
        // they are.
        m.x.insert(m.x.end(), extents.begin(), extents.end());
    }
    SelectObject(dc, old);
    return m;
}

// Measures the text as shown, not as stored, because in a password line the caret stands between
// stars.
Metrics Measure(HWND hwnd, const EditState& state) {
    HDC dc = GetDC(hwnd);
    Metrics m = Measure(dc, Shown(hwnd, state), FontOf(state));
    ReleaseDC(hwnd, dc);
    return m;
}

// How far the text starts right of the format rectangle's left edge when it is narrower
// than the line (ES_CENTER, ES_RIGHT).
int AlignOffset(HWND hwnd, const Metrics& m, int width) {
    // Room for the caret is set aside first. In a line of 100 pixels, a text of 60 and a caret of
    // 1 leave 39: centred text starts at 19, right-aligned text at 39.
    int spare = width - m.Width() - CaretWidth();
    // Text that fills the line is not shifted; from there on scrolling takes over.
    if (spare <= 0) return 0;
    DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    if (align == ES_CENTER) return spare / 2;
    if (align == ES_RIGHT) return spare;
    return 0;
}

// Slides the text so the caret is inside the line (ES_AUTOHSCROLL); nothing slides without it.
void KeepCaretInView(HWND hwnd, EditState& state) {
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    Metrics m = Measure(hwnd, state);
    RECT f = FormatRect(hwnd);
    int width = f.right - f.left;
    int caret = m.x[state.buffer.Caret()];
    // Scrolls just far enough to show the whole caret: with a width of 100, a caret 1 wide at 150
    // gives a scroll of 51 and appears at 99, the last column.
    if (caret - state.scroll > width - CaretWidth()) state.scroll = caret - width + CaretWidth();
    if (caret < state.scroll) state.scroll = caret;
    // No empty space is left at the right while text lies hidden at the left.
    state.scroll = std::min(state.scroll, std::max(0, m.Width() + CaretWidth() - width));
    state.scroll = std::max(state.scroll, 0);
}

// The boundary nearest to a point of the client area.
size_t BoundaryAt(HWND hwnd, const EditState& state, int clientX) {
    Metrics m = Measure(hwnd, state);
    RECT f = FormatRect(hwnd);
    // Undoes the shift that Paint applies to the text. The two formulas must stay in step, or the
    // stylus would hit the wrong character.
    int x = clientX - f.left + state.scroll - AlignOffset(hwnd, m, f.right - f.left);
    size_t best = 0;
    // On a tie the left boundary wins, as only a smaller distance replaces it: for a character
    // from 0 to 10, x = 5 gives 0. A point beyond either end gives the first or last boundary.
    for (size_t i = 1; i < m.x.size(); ++i)
        if (std::abs(m.x[i] - x) < std::abs(m.x[best] - x)) best = i;
    return best;
}

std::u16string TitleOf(HWND hwnd) {
    // DefWindowProcW is asked directly, as WM_GETTEXT sent to the window would come back to
    // EditProc. The extra element is for the closing zero.
    std::u16string text(static_cast<size_t>(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    auto n = DefWindowProcW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Calls DefWindowProcW and does not send WM_SETTEXT, which would lead through OnSetText and
// Changed back to here without end.
void StoreTitle(HWND hwnd, const EditState& state) {
    // The window's own text follows, so other threads and the window list read it too.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.buffer.Text().c_str()));
}

void Redraw(HWND hwnd) {
    // No erasing is asked for, since Paint fills the whole client area itself.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// After the text changed: EN_UPDATE, the line drawn again, EN_CHANGE.
void Changed(HWND hwnd, EditState& state) {
    // The title is stored before the parent is told, so a parent that reads it during EN_UPDATE
    // gets the new text.
    StoreTitle(hwnd, state);
    KeepCaretInView(hwnd, state);
    NotifyParent(hwnd, EN_UPDATE);
    Redraw(hwnd);
    // Paints at once rather than at the next idle moment, so the new text is on the screen before
    // EN_CHANGE goes out.
    UpdateWindow(hwnd);
    NotifyParent(hwnd, EN_CHANGE);
}

// For moves that leave the text alone: the line is drawn again later, and the parent is not told.
void SelectionMoved(HWND hwnd, EditState& state) {
    KeepCaretInView(hwnd, state);
    Redraw(hwnd);
}

// --- Painting ----------------------------------------------------------------------------------

struct Colours {
    HBRUSH paper{};
    bool ownBrush = false;  // made here, deleted after painting
    COLORREF ink = 0;
};

// The parent may choose the colours (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a read-only or
// disabled line); when it does not, the system's window colours or the read-only grey.
Colours ColoursFor(HWND hwnd, HDC dc) {
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool still = IsReadOnly(hwnd) || !enabled;
    COLORREF paper = GetSysColor(still ? kReadOnlyPaperColour : COLOR_WINDOW);
    // The system's colours are set before the parent is asked, so a parent that changes only one
    // of them keeps the default for the other.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, paper);
    Colours c;
    HWND parent = GetParent(hwnd);
    LRESULT asked = parent ? SendMessageW(parent, still ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                          static_cast<WPARAM>(dc.value), static_cast<LPARAM>(hwnd.value))
                           : 0;
    // A nonzero answer is a brush that stays the parent's; only the one made below is deleted by
    // Paint.
    if (asked) {
        c.paper = HBRUSH(static_cast<uint32_t>(asked));
    } else {
        c.paper = CreateSolidBrush(paper);
        c.ownBrush = true;
    }
    // Read back only after the parent was asked, as it makes its choice by setting the text colour
    // of this device context.
    c.ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);  // disabled text is always grey
    return c;
}

void PaintBorder(HWND hwnd) {
    if (!(StyleOf(hwnd) & WS_BORDER)) return;
    // The border lies outside the client area, so it needs the window's own device context, whose
    // origin is the corner of the window.
    HDC frame = GetWindowDC(hwnd);
    if (!frame) return;
    RECT window{};
    GetWindowRect(hwnd, &window);
    RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
    look::Frame(frame, whole, GetSysColor(COLOR_WINDOWFRAME), 1);
    ReleaseDC(hwnd, frame);
}

// Draws the whole text each time and lets the clip choose the visible part. The selected part thus
// lands exactly over the same characters of the first pass.
void DrawRun(HDC dc, int x, int y, const std::u16string& text, const RECT& clip, COLORREF ink) {
    SetTextColor(dc, ink);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

// Draws in layers: border, paper, the whole text, then the highlight with the text again inside
// it, and the caret last.
void Paint(HWND hwnd, const EditState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    PaintBorder(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    Colours colours = ColoursFor(hwnd, dc);
    FillRect(dc, &client, colours.paper);
    if (colours.ownBrush) DeleteObject(colours.paper);

    std::u16string shown = Shown(hwnd, state);
    HFONT font = FontOf(state);
    Metrics m = Measure(dc, shown, font);
    RECT f = FormatRect(hwnd);
    int left = f.left - state.scroll + AlignOffset(hwnd, m, f.right - f.left);
    // Centres the line vertically; a font taller than the rectangle starts at its top instead of
    // above it.
    int top = f.top + std::max(0, (static_cast<int>(f.bottom - f.top) - m.lineHeight) / 2);
    HGDIOBJ old = SelectObject(dc, font);
    // The text must not paint a background of its own, or it would cover the paper and the
    // highlight.
    SetBkMode(dc, TRANSPARENT);
    DrawRun(dc, left, top, shown, f, colours.ink);

    bool showSelection = state.focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    if (state.buffer.HasSelection() && showSelection) {
        // The highlight is cut to the visible part of the line, as scrolling can push either end
        // of the selection outside it.
        RECT lit{std::max(f.left, left + m.x[state.buffer.SelStart()]), top,
                 std::min(f.right, left + m.x[state.buffer.SelEnd()]),
                 std::min(f.bottom, top + m.lineHeight)};
        if (lit.right > lit.left) {
            look::Fill(dc, lit, GetSysColor(COLOR_HIGHLIGHT));
            DrawRun(dc, left, top, shown, lit, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    }
    // The caret is drawn as part of the line and is no system caret, so each change of focus or
    // position has to cause a redraw.
    if (state.focused) {
        int x = left + m.x[state.buffer.Caret()];
        RECT caret{x, top, x + CaretWidth(), std::min(f.bottom, top + m.lineHeight)};
        caret.left = std::max(caret.left, f.left);
        caret.right = std::min(caret.right, f.right);
        look::Fill(dc, caret, colours.ink);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// --- Input -------------------------------------------------------------------------------------

bool ShiftDown() {
    return GetKeyState(VK_SHIFT) < 0;
}

// Whether the text would still fit the line once `c` replaced the selection (no ES_AUTOHSCROLL).
bool FitsWidth(HWND hwnd, const EditState& state, char16_t c) {
    if (StyleOf(hwnd) & ES_AUTOHSCROLL) return true;
    // The replacement is tried on a copy, so the real text and selection stay as they are if it
    // does not fit.
    EditState trial = state;
    trial.buffer.ReplaceSelection(std::u16string_view(&c, 1), false);
    RECT f = FormatRect(hwnd);
    return Measure(hwnd, trial).Width() + CaretWidth() <= f.right - f.left;
}

// The steps build on each other: filter the character, change its case, check the limits, and
// insert it last. The width check thus measures the letter that will really appear.
void OnChar(HWND hwnd, EditState& state, WPARAM wParam) {
    if (IsReadOnly(hwnd)) return;
    auto c = static_cast<char16_t>(wParam);
    if (c == u'\b') {
        if (state.buffer.DeleteBack()) {
            // Set before Changed, so a parent that asks EM_GETMODIFY while being told of the
            // change gets TRUE.
            state.modified = true;
            Changed(hwnd, state);
        }
        return;
    }
    if (c < 0x20 || c == 0x7F) return;  // Return, Tab, Escape and control characters type nothing here
    DWORD style = StyleOf(hwnd);
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
    // Only the letters A to Z are converted; 32 is the distance between the two cases, as from
    // 0x61 to 0x41.
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    const EditBuffer& b = state.buffer;
    // The selected characters count as gone. With a limit of 10 and 10 characters, typing over 3
    // selected ones gives 8 and is accepted; without a selection it would be 11, and the parent
    // gets EN_MAXTEXT.
    if (b.Length() - (b.SelEnd() - b.SelStart()) + 1 > b.Limit() || !FitsWidth(hwnd, state, c)) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    state.buffer.ReplaceSelection(std::u16string_view(&c, 1), true);
    state.modified = true;
    Changed(hwnd, state);
}

void OnKeyDown(HWND hwnd, EditState& state, WPARAM key) {
    EditBuffer& b = state.buffer;
    bool extend = ShiftDown();
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses the selection to its edge on that side
            // instead of moving by a character.
            if (b.HasSelection() && !extend)
                b.MoveCaret(b.SelStart(), false);
            else
                b.MoveCaret(b.Caret() > 0 ? b.Caret() - 1 : 0, extend);
            break;
        case VK_RIGHT:
            if (b.HasSelection() && !extend)
                b.MoveCaret(b.SelEnd(), false);
            else
                b.MoveCaret(b.Caret() + 1, extend);
            break;
        case VK_HOME:
            b.MoveCaret(0, extend);
            break;
        case VK_END:
            b.MoveCaret(b.Length(), extend);
            break;
        case VK_DELETE:
            if (!IsReadOnly(hwnd) && b.DeleteForward()) {
                state.modified = true;
                Changed(hwnd, state);
            }
            // Changed has already scrolled and redrawn the line, so the common ending below is
            // skipped.
            return;
        default:
            return;
    }
    SelectionMoved(hwnd, state);
}

void OnStylusDown(HWND hwnd, EditState& state, LPARAM lParam, bool word) {
    // The focus is taken first, so that the caret position set below comes after all that the
    // focus change does.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    size_t at = BoundaryAt(hwnd, state, GET_X_LPARAM(lParam));
    if (word)
        state.buffer.SelectWordAt(at);
    else
        state.buffer.MoveCaret(at, ShiftDown());
    state.tracking = true;
    // With the capture, moves outside the control still arrive, and the selection can be drawn out
    // past its edge.
    SetCapture(hwnd);
    SelectionMoved(hwnd, state);
}

void OnStylusMove(HWND hwnd, EditState& state, LPARAM lParam) {
    if (!state.tracking) return;
    size_t at = BoundaryAt(hwnd, state, GET_X_LPARAM(lParam));
    // Small moves within the same character cause no redraw.
    if (at == state.buffer.Caret()) return;
    state.buffer.MoveCaret(at, true);
    SelectionMoved(hwnd, state);
}

// The flag is cleared first because ReleaseCapture sends WM_CAPTURECHANGED back to this window.
// The test before it keeps the control from releasing a capture it did not take.
void StopTracking(EditState& state) {
    if (!state.tracking) return;
    state.tracking = false;
    ReleaseCapture();
}

// --- Messages of programs ------------------------------------------------------------------------

LRESULT OnGetSel(const EditState& state, WPARAM wParam, LPARAM lParam) {
    // Both pointers are optional and get full 32-bit values. The packed result has 16 bits for
    // each end, so 3 to 7 gives 0x00070003 and a position above 0xFFFF gives -1.
    auto start = static_cast<DWORD>(state.buffer.SelStart()), end = static_cast<DWORD>(state.buffer.SelEnd());
    if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
    if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
    if (start > 0xFFFF || end > 0xFFFF) return -1;
    return static_cast<LRESULT>(MAKELONG(start, end));
}

// Null text empties the line. The parent gets EN_UPDATE and EN_CHANGE here as well, so one that
// sets text in answer to EN_CHANGE must stop itself from doing so endlessly.
LRESULT OnSetText(HWND hwnd, EditState& state, LPARAM lParam) {
    const auto* text = reinterpret_cast<const WCHAR*>(lParam);
    state.buffer.SetText(text ? std::u16string(text) : std::u16string());
    state.modified = false;
    state.scroll = 0;
    Changed(hwnd, state);
    return TRUE;
}

LRESULT OnGetText(const EditState& state, WPARAM wParam, LPARAM lParam) {
    auto* out = reinterpret_cast<WCHAR*>(lParam);
    if (!out || wParam == 0) return 0;
    const std::u16string& t = state.buffer.Text();
    // The size in wParam includes the closing zero: 5 allows four characters. The result counts
    // the characters without it.
    size_t n = std::min(t.size(), static_cast<size_t>(wParam - 1));
    std::copy_n(t.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnReplaceSel(HWND hwnd, EditState& state, LPARAM lParam) {
    const auto* text = reinterpret_cast<const WCHAR*>(lParam);
    std::u16string_view insert = text ? std::u16string_view(text) : std::u16string_view();
    // Unlike typing, this tests neither the read-only style nor the width of the line. The text
    // may not fit in full, which the parent learns by EN_MAXTEXT after the change notices.
    bool fitted = state.buffer.ReplaceSelection(insert, true);
    state.modified = true;
    Changed(hwnd, state);
    if (!fitted) NotifyParent(hwnd, EN_MAXTEXT);
    return 0;
}

// The style bit is the only record of this state; the redraw is needed because the paper colour
// depends on it.
LRESULT OnSetReadOnly(HWND hwnd, WPARAM readOnly) {
    DWORD style = StyleOf(hwnd);
    style = readOnly ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
    Redraw(hwnd);
    return TRUE;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlState<EditState>(hwnd);
    switch (message) {
        case WM_NCCREATE: {
            auto* created = new EditState;
            created->buffer.SetText(TitleOf(hwnd));
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_NCDESTROY:
            // The slot is cleared before the record is deleted, so a later message finds null and
            // goes to DefWindowProcW.
            SetWindowLongPtrW(hwnd, 0, 0);
            delete state;
            return 0;
        default:
            break;
    }
    // Messages can arrive before WM_NCCREATE has stored the record and after WM_NCDESTROY has
    // removed it.
    if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            Paint(hwnd, *state);
            return 0;
        case WM_SIZE:
            // A new width changes how far the text has to be slid.
            KeepCaretInView(hwnd, *state);
            return 0;
        case WM_SETTEXT:
            return OnSetText(hwnd, *state, lParam);
        case WM_GETTEXT:
            return OnGetText(*state, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(state->buffer.Length());
        case WM_SETFONT:
            state->font = HFONT(static_cast<uint32_t>(wParam));
            KeepCaretInView(hwnd, *state);
            // The sender says in lParam whether to redraw at once; the scroll position is brought
            // up to date either way.
            if (LOWORD(lParam)) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(state->font.value);
        case WM_CHAR:
            OnChar(hwnd, *state, wParam);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *state, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            OnStylusDown(hwnd, *state, lParam, false);
            return 0;
        case WM_LBUTTONDBLCLK:
            OnStylusDown(hwnd, *state, lParam, true);
            return 0;
        case WM_MOUSEMOVE:
            OnStylusMove(hwnd, *state, lParam);
            return 0;
        case WM_LBUTTONUP:
            StopTracking(*state);
            return 0;
        case WM_CAPTURECHANGED:
            // The capture is already gone at this point, so only the flag is cleared.
            state->tracking = false;
            return 0;
        case WM_SETFOCUS:
            state->focused = true;
            Redraw(hwnd);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            state->focused = false;
            // Losing the focus in the middle of a drag ends the drag, so later moves do not change
            // the selection.
            StopTracking(*state);
            Redraw(hwnd);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case EM_GETSEL:
            return OnGetSel(*state, wParam, lParam);
        case EM_SETSEL:
            // The casts to signed values keep the -1 that EM_SETSEL uses as a special value.
            state->buffer.Select(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            SelectionMoved(hwnd, *state);
            return 0;
        case EM_REPLACESEL:
            return OnReplaceSel(hwnd, *state, lParam);
        case EM_LIMITTEXT:
            state->buffer.SetLimit(static_cast<size_t>(static_cast<uint32_t>(wParam)));
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(state->buffer.Limit());
        case EM_SETREADONLY:
            return OnSetReadOnly(hwnd, wParam);
        case EM_GETMODIFY:
            return state->modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            state->modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            return 1;
        case EM_GETRECT:
            if (auto* out = reinterpret_cast<RECT*>(lParam)) *out = FormatRect(hwnd);
            return 0;
        case EM_SCROLLCARET:
            SelectionMoved(hwnd, *state);
            return TRUE;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW EditClass() {
    WNDCLASSW wc{};
    // Without this style no WM_LBUTTONDBLCLK arrives, and a double tap could not select a word.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = WC_EDIT;
    return wc;
}

}  // namespace ce
