// Where the parts of a tree view's rows lie and how they are painted. A row is one item: its
// indentation (one cell per level, one more for top-level items with TVS_LINESATROOT), the
// expand button centred in the last cell, the image, then the label. Lines are dotted grey,
// buttons a grey box with a black plus or minus, the caret's label in the system highlight
// colours while the control has the focus. A scroll bar at the right edge takes part of the
// window when the rows outgrow it.
#include <algorithm>

#include "platform/controls/control_look.h"
#include "platform/controls/tree_view.h"

namespace ce::tree {

namespace {

// The longest text a row shows.
constexpr size_t kShownText = 259;

// Repeats look::Scale() under a short name. Sizes written as a multiple of s below are in these
// units.
int Scale() {
    return look::Scale();
}

// Read from the window at each call, so a style changed at run time takes effect without any copy
// to refresh.
DWORD StyleOf(const TreeState& state) {
    return static_cast<DWORD>(GetWindowLongW(state.hwnd, GWL_STYLE));
}

// TVS_LINESATROOT alone adds no cell; lines or buttons must be on as well, or the extra cell would
// be blank. Layout and line painting both ask here, so they agree on the cell count.
bool RootCells(const TreeState& state) {
    DWORD style = StyleOf(state);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

RECT Client(const TreeState& state) {
    RECT r{};
    GetClientRect(state.hwnd, &r);
    return r;
}

// The font rows are drawn with, selected into `dc` while it lives.
class RowFont {
public:
    RowFont(const TreeState& state, HDC dc) : dc_(dc) {
        HFONT font = state.font;
        // own_ is set only when the state supplies no font, so the destructor deletes just the
        // font made here and leaves the state's font to its owner.
        if (!font) font = own_ = look::ControlFont();
        old_ = SelectObject(dc, font);
    }
    ~RowFont() {
        // The old font goes back first, because GDI must not be asked to delete a font that is
        // still selected into a device context.
        SelectObject(dc_, old_);
        if (own_) DeleteObject(own_);
    }
    RowFont(const RowFont&) = delete;
    RowFont& operator=(const RowFont&) = delete;

private:
    HDC dc_;
    HFONT own_{};
    HGDIOBJ old_{};
};

int TextWidth(HDC dc, const std::u16string& text) {
    SIZE size{0, 0};
    // Paint cuts the text at the same limit, so the measured label fits what is drawn. Empty text
    // keeps width 0 without asking GDI.
    int n = static_cast<int>(std::min(text.size(), kShownText));
    if (n > 0) GetTextExtentPoint32W(dc, text.c_str(), n, &size);
    return size.cx;
}

SIZE ImageSize(const TreeState& state) {
    int cx = 0, cy = 0;
    if (!state.normal || !ImageList_GetIconSize(state.normal, &cx, &cy)) return SIZE{0, 0};
    return SIZE{cx, cy};
}

// Lays out one row in client coordinates. `dc` must already hold the row font, since the label's
// width is measured with it. Rows above the top one get a negative y. Parts the item lacks stay
// empty rectangles, which Paint and HitTest detect by comparing right with left.
ItemParts PartsWith(TreeState& state, const Item& item, HDC dc) {
    ItemParts p{};
    int s = Scale();
    int h = RowHeight(state);
    int row = state.model.RowOf(&item);
    RECT client = Client(state);
    int right = client.right - (HasScrollBar(state) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int y = (row - Top(state)) * h;
    p.row = RECT{client.left, y, right, y + h};
    int cells = ItemModel::Level(item) + (RootCells(state) ? 1 : 0);
    p.cellsLeft = cells * state.indent;
    if ((StyleOf(state) & TVS_HASBUTTONS) && cells > 0 && ItemModel::HasChildren(item)) {
        int side = 9 * s;
        // With indent 19, scale 1 and 2 cells, cellsLeft is 38 and cx is 19 + 9 = 28, so the
        // 9-pixel button spans x 24 to 33, right edge excluded.
        int cx = (cells - 1) * state.indent + state.indent / 2, cy = y + h / 2;
        p.button = RECT{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    }
    int x = p.cellsLeft;
    SIZE image = ImageSize(state);
    if (image.cx > 0) {
        int top = y + (h - image.cy) / 2;
        p.image = RECT{x + s, top, x + s + image.cx, top + image.cy};
        x = p.image.right + s;
    }
    int width = TextWidth(dc, item.text);
    // The 4 * s of extra width is a margin of 2 * s on each side; Paint moves the text in by the
    // left half.
    p.label = RECT{x, y, x + width + 4 * s, y + h};
    return p;
}

// Both end points are painted. Anything not vertical is drawn as horizontal at y0, and y1 is then
// ignored.
void DottedLine(HDC dc, HBRUSH brush, int x0, int y0, int x1, int y1) {
    // Every other pixel, on the even sum of both coordinates so that lines meet in step.
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            if (((x0 + y) & 1) == 0) {
                RECT r{x0, y, x0 + 1, y + 1};
                FillRect(dc, &r, brush);
            }
    } else {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (((x + y0) & 1) == 0) {
                RECT r{x, y0, x + 1, y0 + 1};
                FillRect(dc, &r, brush);
            }
    }
}

// Draws the item's own branch in its last cell, then the lines of its ancestors passing through.
// Each row paints only its own stretch, so a long vertical line is pieced together from
// consecutive rows.
void PaintLines(TreeState& state, HDC dc, HBRUSH brush, const Item& item, const ItemParts& p) {
    bool root = RootCells(state);
    int level = ItemModel::Level(item);
    if (level == 0 && !root) return;
    int h = p.row.bottom - p.row.top;
    int cells = level + (root ? 1 : 0);
    int cx = (cells - 1) * state.indent + state.indent / 2, cy = p.row.top + h / 2;
    // A first child has no previous sibling but still reaches up to its parent; only the first
    // top-level item has nothing above it.
    bool above = state.model.Previous(&item) || item.parent;
    bool below = state.model.Next(&item) != nullptr;
    DottedLine(dc, brush, cx, cy, p.cellsLeft - 1, cy);
    if (above) DottedLine(dc, brush, cx, p.row.top, cx, cy);
    if (below) DottedLine(dc, brush, cx, cy, cx, p.row.bottom - 1);
    // Each ancestor with a later sibling runs its line down through this row.
    int cell = cells - 2;
    for (const Item* a = item.parent; a && cell >= 0; a = a->parent, --cell) {
        if (ItemModel::Level(*a) == 0 && !root) break;
        if (state.model.Next(a)) {
            int ax = cell * state.indent + state.indent / 2;
            DottedLine(dc, brush, ax, p.row.top, ax, p.row.bottom - 1);
        }
    }
}

void PaintButton(HDC dc, const Item& item, const RECT& b) {
    int s = Scale();
    look::Fill(dc, b, GetSysColor(COLOR_WINDOW));
    look::Frame(dc, b, look::kGrey, s);
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // For a 9-pixel box at scale 1 the arm is 4 - 2 = 2, and the bar runs from cx - 2 to cx + 3
    // exclusive, 5 pixels centred on cx. The upright bar is added only while collapsed, turning
    // minus into plus.
    int arm = (b.right - b.left) / 2 - 2 * s;
    look::Fill(dc, RECT{cx - arm, cy - s / 2, cx + arm + 1, cy - s / 2 + s}, look::kInk);
    if (!ItemModel::Expanded(item))
        look::Fill(dc, RECT{cx - s / 2, cy - arm, cx - s / 2 + s, cy + arm + 1}, look::kInk);
}

void PaintScrollBar(TreeState& state, HDC dc) {
    ScrollParts p = ScrollPartsOf(state);
    look::ScrollBar(dc, p.bar, p.up, p.down, p.thumb);
}

}  // namespace

// Measures once and caches the result in the state; the cached value is used until rowHeight is
// set back to zero or less, which a change of font or image list therefore needs.
int RowHeight(const TreeState& state) {
    if (state.rowHeight > 0) return state.rowHeight;
    int s = Scale();
    int text = 0;
    if (HDC dc = GetDC(state.hwnd)) {
        {
            RowFont font(state, dc);
            TEXTMETRICW tm{};
            if (GetTextMetricsW(dc, &tm)) text = tm.tmHeight;
        }
        ReleaseDC(state.hwnd, dc);
    }
    // The tallest of text with margins, image and a floor wins: text 13 and image 16 at scale 1
    // give max(15, 16, 11) = 16. The floor leaves room for the 9 * s button.
    int height = std::max({text + 2 * s, static_cast<int>(ImageSize(state).cy), 11 * s});
    state.rowHeight = height;
    return height;
}

int VisibleRows(const TreeState& state) {
    RECT client = Client(state);
    // Counts whole rows only: a height of 100 with rows of 16 gives 6, and the 4 pixels left over
    // are not counted.
    return std::max(0, static_cast<int>(client.bottom - client.top)) / RowHeight(state);
}

bool HasScrollBar(TreeState& state) {
    return static_cast<int>(state.model.Rows().size()) > VisibleRows(state);
}

void ScrollTo(TreeState& state, int top) {
    int rows = static_cast<int>(state.model.Rows().size());
    // The last allowed top fills the window with the final rows: 50 rows with 6 visible stop at
    // 44. When all rows fit, the limit is 0.
    top = std::clamp(top, 0, std::max(0, rows - VisibleRows(state)));
    // Painting comes through here by way of Top, so an unchanged position must not invalidate the
    // window, or each paint would request another.
    if (top == state.top) return;
    state.top = top;
    Redraw(state);
}

void ClampTop(TreeState& state) {
    ScrollTo(state, state.top);
}

// Clamps before answering, so a top left too large after rows vanished is corrected on the next
// read. That read can therefore change the state and request a redraw.
int Top(TreeState& state) {
    ClampTop(state);
    return state.top;
}

// For callers without a device context; it borrows the window's for measuring. If none can be had,
// all parts come back empty.
ItemParts PartsOf(TreeState& state, const Item& item) {
    ItemParts p{};
    HDC dc = GetDC(state.hwnd);
    if (!dc) return p;
    {
        RowFont font(state, dc);
        p = PartsWith(state, item, dc);
    }
    ReleaseDC(state.hwnd, dc);
    return p;
}

ScrollParts ScrollPartsOf(TreeState& state) {
    RECT client = Client(state);
    int s = Scale();
    int w = GetSystemMetrics(SM_CXVSCROLL);
    ScrollParts p{};
    p.bar = RECT{client.right - w, client.top, client.right, client.bottom};
    p.up = RECT{p.bar.left, p.bar.top, p.bar.right, std::min(p.bar.bottom, p.bar.top + w)};
    p.down = RECT{p.bar.left, std::max(p.bar.top, p.bar.bottom - w), p.bar.right, p.bar.bottom};
    // In a window too short for both buttons they overlap, and the track is held at 0 instead of
    // going negative.
    int track = std::max(0, static_cast<int>(p.down.top - p.up.bottom));
    int rows = std::max(1, static_cast<int>(state.model.Rows().size()));
    int shown = VisibleRows(state);
    // The thumb's share of the track is the visible share of the rows, at least 4 * s but no
    // longer than the track. A track of 166 with 12 of 50 rows shown gives 39.
    int thumb = std::min(track, std::max(4 * s, track * shown / rows));
    int range = std::max(1, rows - shown);
    // At the last top, 38 in that example, the offset is 127 * 38 / 38 = 127, so the thumb ends
    // exactly at the down button.
    int offset = (track - thumb) * Top(state) / range;
    p.thumb = RECT{p.bar.left, p.up.bottom + offset, p.bar.right, p.up.bottom + offset + thumb};
    return p;
}

// `flags` must not be null; it is written on each path. Points outside the client area can combine
// two bits, such as above and left. The scroll bar and the space below the last row give
// TVHT_NOWHERE and no item.
Item* HitTest(TreeState& state, POINT pt, UINT* flags) {
    RECT client = Client(state);
    UINT outside = 0;
    if (pt.y < client.top) outside |= TVHT_ABOVE;
    if (pt.y >= client.bottom) outside |= TVHT_BELOW;
    if (pt.x < client.left) outside |= TVHT_TOLEFT;
    if (pt.x >= client.right) outside |= TVHT_TORIGHT;
    if (outside) {
        *flags = outside;
        return nullptr;
    }
    *flags = TVHT_NOWHERE;
    if (HasScrollBar(state) && pt.x >= client.right - GetSystemMetrics(SM_CXVSCROLL)) return nullptr;
    const auto& rows = state.model.Rows();
    int row = Top(state) + (pt.y - client.top) / RowHeight(state);
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    Item* item = rows[static_cast<size_t>(row)];
    ItemParts p = PartsOf(state, *item);
    if (pt.x < p.cellsLeft) {
        // The whole last cell counts as the button at full row height, not just the painted box,
        // provided the item has a button.
        bool onButton = p.button.right > p.button.left && pt.x >= p.cellsLeft - state.indent;
        *flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (p.image.right > p.image.left && pt.x < p.image.right) {
        *flags = TVHT_ONITEMICON;
    } else if (pt.x < p.label.right) {
        *flags = TVHT_ONITEMLABEL;
    } else {
        *flags = TVHT_ONITEMRIGHT;
    }
    return item;
}

void Redraw(TreeState& state) {
    // No background erase is requested, since Paint fills the entire client area itself.
    InvalidateRect(state.hwnd, nullptr, FALSE);
}

void Paint(TreeState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(state.hwnd, &ps);
    if (!dc) return;
    RECT client = Client(state);
    look::Fill(dc, client, GetSysColor(COLOR_WINDOW));
    {
        RowFont font(state, dc);
        SetBkMode(dc, TRANSPARENT);
        DWORD style = StyleOf(state);
        HBRUSH lineBrush = CreateSolidBrush(look::kGrey);
        const auto& rows = state.model.Rows();
        int h = RowHeight(state);
        // The extra 1 takes in a row cut off by the bottom edge, which VisibleRows leaves out.
        int last = std::min(static_cast<int>(rows.size()), Top(state) + (client.bottom - client.top) / h + 1);
        bool lit = state.focused || (style & TVS_SHOWSELALWAYS);
        for (int r = Top(state); r < last; ++r) {
            const Item& item = *rows[static_cast<size_t>(r)];
            ItemParts p = PartsWith(state, item, dc);
            // Lines go first, because the button's filled box must cover the lines crossing its
            // cell.
            if (style & TVS_HASLINES) PaintLines(state, dc, lineBrush, item, p);
            if (p.button.right > p.button.left) PaintButton(dc, item, p.button);
            bool caret = &item == state.caret;
            if (state.normal && p.image.right > p.image.left)
                ImageList_Draw(state.normal, caret ? item.selectedImage : item.image, dc, p.image.left, p.image.top,
                               ILD_TRANSPARENT);
            // A drop target is highlighted whether or not the control has the focus.
            bool highlight = (caret && lit) || (item.state & TVIS_DROPHILITED);
            COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
            if (highlight) {
                look::Fill(dc, p.label, GetSysColor(COLOR_HIGHLIGHT));
                ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            SetTextColor(dc, ink);
            RECT text = p.label;
            text.left += 2 * Scale();
            std::u16string shown = item.text.substr(0, kShownText);
            DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        DeleteObject(lineBrush);
    }
    // Painted last, so it covers long labels that run into its strip.
    if (HasScrollBar(state)) PaintScrollBar(state, dc);
    EndPaint(state.hwnd, &ps);
}

}  // namespace ce::tree
