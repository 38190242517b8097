// The tree view under the stylus and the keys. A tap on an expand button opens or closes the
// item at once; a tap on an item's image or label selects it when the stylus lifts, after
// NM_CLICK (a parent that answers nonzero keeps the selection where it is). A double tap sends
// NM_DBLCLK and, unless the parent answers nonzero, opens or closes the item under it. Keys:
// TVN_KEYDOWN first, then Up and Down move the caret, Left closes the item or goes to its
// parent, Right opens it or goes to its first child, Return sends NM_RETURN. What the user
// opens or closes is always notified, even after the item has been expanded once.
#include <algorithm>
#include <utility>

#include "platform/controls/tree_view.h"

namespace ce::tree {

namespace {

bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A tap on the scroll bar: a row at each arrow, a page on the track.
bool ScrollBarTap(TreeState& state, POINT p) {
    if (!HasScrollBar(state)) return false;
    ScrollParts parts = ScrollPartsOf(state);
    if (!In(parts.bar, p)) return false;
    int page = std::max(1, VisibleRows(state));
    if (In(parts.up, p))
        ScrollTo(state, Top(state) - 1);
    else if (In(parts.down, p))
        ScrollTo(state, Top(state) + 1);
    else if (p.y < parts.thumb.top)
        ScrollTo(state, Top(state) - page);
    else if (p.y >= parts.thumb.bottom)
        ScrollTo(state, Top(state) + page);
    return true;
}

// Takes the focus as a tap does; false when the control went away meanwhile.
bool Focus(TreeState& state) {
    HWND hwnd = state.hwnd;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    return Alive(hwnd, &state);
}

void MoveCaret(TreeState& state, int delta) {
    const auto& rows = state.model.Rows();
    if (rows.empty()) return;
    int row = state.model.RowOf(state.caret);
    int to = row < 0 ? Top(state) : std::clamp(row + delta, 0, static_cast<int>(rows.size()) - 1);
    to = std::clamp(to, 0, static_cast<int>(rows.size()) - 1);
    Item* target = rows[static_cast<size_t>(to)];
    if (target != state.caret) Select(state, target, TVC_BYKEYBOARD);
}

}  // namespace

void OnButtonDown(TreeState& state, POINT p) {
    HWND hwnd = state.hwnd;
    if (!Focus(state)) return;
    state.pressed = 0;
    state.pressedInside = false;
    if (ScrollBarTap(state, p)) return;
    UINT flags = 0;
    Item* item = HitTest(state, p, &flags);
    state.pressedInside = true;
    if (item && (flags & TVHT_ONITEMBUTTON)) {
        Expand(state, item, TVE_TOGGLE, true);
        if (!Alive(hwnd, &state)) return;
    } else if (item && (flags & TVHT_ONITEM)) {
        state.pressed = item->handle;
    }
}

void OnButtonUp(TreeState& state, POINT) {
    HWND hwnd = state.hwnd;
    if (!state.pressedInside) return;
    state.pressedInside = false;
    uint32_t pressed = std::exchange(state.pressed, 0);
    LRESULT handled = NotifySimple(state, NM_CLICK);
    if (!Alive(hwnd, &state) || handled) return;
    if (Item* item = state.model.Find(HTREEITEM(pressed))) Select(state, item, TVC_BYMOUSE);
}

void OnDoubleTap(TreeState& state, POINT p) {
    HWND hwnd = state.hwnd;
    if (!Focus(state)) return;
    state.pressed = 0;
    state.pressedInside = false;
    if (ScrollBarTap(state, p)) return;
    UINT flags = 0;
    Item* item = HitTest(state, p, &flags);
    if (item && (flags & TVHT_ONITEMBUTTON)) {
        // The second tap on a button is a tap on it like the first.
        Expand(state, item, TVE_TOGGLE, true);
        return;
    }
    uint32_t handle = item ? item->handle : 0;
    LRESULT handled = NotifySimple(state, NM_DBLCLK);
    if (!Alive(hwnd, &state) || handled || !(flags & TVHT_ONITEM)) return;
    if (Item* again = state.model.Find(HTREEITEM(handle))) Expand(state, again, TVE_TOGGLE, true);
}

void OnKeyDown(TreeState& state, WPARAM key) {
    HWND hwnd = state.hwnd;
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    Notify(state, &nm.hdr, TVN_KEYDOWN);
    if (!Alive(hwnd, &state)) return;
    Item* caret = state.caret;
    int page = std::max(1, VisibleRows(state) - 1);
    switch (key) {
        case VK_UP:
            MoveCaret(state, -1);
            break;
        case VK_DOWN:
            MoveCaret(state, 1);
            break;
        case VK_PRIOR:
            MoveCaret(state, -page);
            break;
        case VK_NEXT:
            MoveCaret(state, page);
            break;
        case VK_HOME:
            MoveCaret(state, -static_cast<int>(state.model.Rows().size()));
            break;
        case VK_END:
            MoveCaret(state, static_cast<int>(state.model.Rows().size()));
            break;
        case VK_LEFT:
            if (!caret) break;
            if (ItemModel::Expanded(*caret) && ItemModel::HasChildren(*caret))
                Expand(state, caret, TVE_COLLAPSE, true);
            else if (caret->parent)
                Select(state, caret->parent, TVC_BYKEYBOARD);
            break;
        case VK_RIGHT:
            if (!caret || !ItemModel::HasChildren(*caret)) break;
            if (!ItemModel::Expanded(*caret))
                Expand(state, caret, TVE_EXPAND, true);
            else if (Item* child = state.model.FirstChild(caret))
                Select(state, child, TVC_BYKEYBOARD);
            break;
        case VK_ADD:
            if (caret) Expand(state, caret, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (caret) Expand(state, caret, TVE_COLLAPSE, true);
            break;
        case VK_RETURN:
            NotifySimple(state, NM_RETURN);
            break;
        default:
            break;
    }
}

}  // namespace ce::tree
