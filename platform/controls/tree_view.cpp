// The "SysTreeView32" class: its messages, and what expanding, selecting and deleting do to
// the items with the notifications its parent receives through WM_NOTIFY (idFrom is the
// control's id). A handler in the parent may delete items or destroy the control while it
// answers, so every step after a notification looks its items up again.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/controls/standard_classes.h"
#include "platform/controls/tree_view.h"

namespace ce::tree {

namespace {

// The state bits a notification vouches for in stateMask.
constexpr UINT kStateMask = TVIS_FOCUSED | TVIS_SELECTED | TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD |
                            TVIS_EXPANDED | TVIS_EXPANDEDONCE;

// A copy of the item's fields for a notification. A null item gives an all-zero record, which
// tells the parent there is no old or no new item. The text is not included.
TVITEMW Describe(const Item* item) {
    TVITEMW tv{};
    if (!item) return tv;
    tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    tv.hItem = HTREEITEM(item->handle);
    tv.state = item->state;
    tv.stateMask = kStateMask;
    tv.iImage = item->image;
    tv.iSelectedImage = item->selectedImage;
    tv.cChildren = ItemModel::HasChildren(*item) ? 1 : 0;
    tv.lParam = item->param;
    return tv;
}

// Accepts null, so Select can pass an old or new item that does not exist.
void SetStateBit(Item* item, UINT bit, bool on) {
    if (!item) return;
    item->state = on ? (item->state | bit) : (item->state & ~bit);
}

}  // namespace

// The record holds copies, so the parent can go on reading it even after it deletes the item while
// answering.
NMTREEVIEWW Record(UINT action, const Item* oldItem, const Item* newItem) {
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = Describe(oldItem);
    nm.itemNew = Describe(newItem);
    return nm;
}

// Sends the record to the parent and returns its answer. Without a parent the answer is 0, which
// the callers that ask for permission take as consent. The header must be the first field of its
// record, as the parent casts lParam to the larger type.
LRESULT Notify(TreeState& state, NMHDR* header, UINT code) {
    HWND parent = GetParent(state.hwnd);
    if (!parent) return 0;
    header->hwndFrom = state.hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(state.hwnd));
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT NotifySimple(TreeState& state, UINT code) {
    NMHDR header{};
    return Notify(state, &header, code);
}

// Whether the control outlived a notification. The state pointer is only compared, not followed,
// so it may already be freed; WM_NCDESTROY clears the slot before it deletes the state. Callers
// copy hwnd beforehand where the state may be gone by the time they ask.
bool Alive(HWND hwnd, const TreeState* state) {
    return IsWindow(hwnd) && ControlState<TreeState>(hwnd) == state;
}

namespace {

LRESULT NotifyTree(TreeState& state, UINT code, UINT action, const Item* oldItem, const Item* newItem) {
    NMTREEVIEWW nm = Record(action, oldItem, newItem);
    return Notify(state, &nm.hdr, code);
}

// Deletes `item` and its subtree: TVN_DELETEITEM for each, children first, then the items go.
void DeleteSubtree(TreeState& state, Item* item) {
    HWND hwnd = state.hwnd;
    uint32_t handle = item->handle;
    // Handles are kept instead of pointers: the parent may delete some of these items while it
    // answers, and a handle that is no longer found is skipped.
    std::vector<uint32_t> handles;
    for (Item* gone : state.model.Subtree(item)) handles.push_back(gone->handle);
    for (uint32_t h : handles) {
        Item* gone = state.model.Find(HTREEITEM(h));
        if (!gone) continue;
        NotifyTree(state, TVN_DELETEITEM, 0, gone, nullptr);
        // The state went with the window, so nothing here may be touched again.
        if (!Alive(hwnd, &state)) return;
    }
    // The parent may have deleted the item itself in the meantime.
    item = state.model.Find(HTREEITEM(handle));
    if (!item) return;
    // These references must go before Erase frees the items, or they would dangle. The pressed
    // item is kept as a handle and is looked up first. No selection notification is sent from
    // here; OnDelete picks the next caret afterwards.
    if (ItemModel::IsWithin(state.caret, item)) state.caret = nullptr;
    if (ItemModel::IsWithin(state.dropHilite, item)) state.dropHilite = nullptr;
    if (state.pressed && ItemModel::IsWithin(state.model.Find(HTREEITEM(state.pressed)), item)) state.pressed = 0;
    state.model.Erase(item);
}

}  // namespace

// Opens, closes or toggles an item and returns TRUE only if that went through. The order is: ask
// the parent, change the state, bring the rows and the scroll position up to date, redraw, then
// tell the parent. An item without children, a refusal, or an item or control lost on the way
// gives FALSE.
BOOL Expand(TreeState& state, Item* item, UINT code, bool byUser) {
    if (!item || !ItemModel::HasChildren(*item)) return FALSE;
    HWND hwnd = state.hwnd;
    uint32_t handle = item->handle;
    bool reset = (code & TVE_COLLAPSERESET) != 0;
    // The mask keeps the two action bits and drops the flags above them: 0x8001, collapse with
    // reset, gives action 1 here and sets reset. An action of 0 is turned away below.
    UINT action = code & TVE_TOGGLE;
    bool expanded = ItemModel::Expanded(*item);
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE) return FALSE;
    // The device answers whether anything changed: opening an open item changes nothing.
    if (action == TVE_EXPAND && expanded) return FALSE;
    // With the reset flag a closed item still goes on, since its children are to be deleted.
    if (action == TVE_COLLAPSE && !expanded && !reset) return FALSE;
    // The user's actions are always announced, the program's only until the item has been opened
    // once.
    bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
    UINT told = action | (action == TVE_COLLAPSE && reset ? TVE_COLLAPSERESET : 0);
    if (notify) {
        // A nonzero answer refuses the change; nothing has been altered yet.
        if (NotifyTree(state, TVN_ITEMEXPANDING, told, nullptr, item)) return FALSE;
        if (!Alive(hwnd, &state) || !(item = state.model.Find(HTREEITEM(handle)))) return FALSE;
    }
    if (action == TVE_EXPAND) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~TVIS_EXPANDED;
        // The caret does not stay hidden inside a collapsed item: the item takes it.
        if (state.caret && state.caret != item && ItemModel::IsWithin(state.caret, item)) {
            // Select notifies the parent too, so the item is looked up again afterwards.
            Select(state, item, TVC_UNKNOWN);
            if (!Alive(hwnd, &state) || !(item = state.model.Find(HTREEITEM(handle)))) return FALSE;
        }
        if (reset) {
            // Each round reads the children anew, because a deletion changes the list and the
            // parent may delete more of them itself.
            while (!item->children.empty()) {
                DeleteSubtree(state, item->children.back());
                if (!Alive(hwnd, &state) || !(item = state.model.Find(HTREEITEM(handle)))) return FALSE;
            }
            // As if the item had not been opened before: the next opening is announced again, so
            // the parent can supply the children afresh.
            item->state &= ~TVIS_EXPANDEDONCE;
        }
    }
    // Which items have rows depends on TVIS_EXPANDED, so the model is told before ClampTop and
    // RowOf work with rows.
    state.model.RowsChanged();
    ClampTop(state);
    if (action == TVE_EXPAND && byUser) {
        // As many of the new rows come into view as fit, the item itself staying in view.
        const Item* deepest = item;
        while (ItemModel::Expanded(*deepest) && !deepest->children.empty()) deepest = deepest->children.back();
        int row = state.model.RowOf(item);
        int last = state.model.RowOf(deepest);
        int shown = VisibleRows(state);
        // With the item on row 4, the last new row 8 and 6 rows shown, the top becomes min(4, 3) =
        // 3 and rows 3 to 8 fit. With the last row at 12 it is min(4, 7) = 4: the item stays in
        // view at the top and the tail does not fit.
        if (last >= Top(state) + shown) ScrollTo(state, std::min(row, last - shown + 1));
    }
    Redraw(state);
    // The last step, so neither the item nor the state is needed after the parent's answer.
    if (notify) NotifyTree(state, TVN_ITEMEXPANDED, told, nullptr, item);
    return TRUE;
}

// Moves the caret to the item, or clears it for null, and returns FALSE if the parent refuses or
// the item or control is lost on the way. Choosing the present caret only scrolls it into view,
// without notifications.
BOOL Select(TreeState& state, Item* item, UINT cause) {
    HWND hwnd = state.hwnd;
    if (item == state.caret) {
        if (item) EnsureVisible(state, item);
        return TRUE;
    }
    uint32_t handle = item ? item->handle : 0;
    // A hidden item's ancestors open first, from the outermost in.
    std::vector<uint32_t> closed;
    // Walking up collects the innermost ancestor first, so the loop below runs backwards. Handles
    // are kept because each Expand may notify the parent.
    for (Item* p = item ? item->parent : nullptr; p; p = p->parent)
        if (!ItemModel::Expanded(*p)) closed.push_back(p->handle);
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        Expand(state, state.model.Find(HTREEITEM(*it)), TVE_EXPAND, false);
        if (!Alive(hwnd, &state)) return FALSE;
    }
    // A handle of 0 means the caret is to be cleared; any other must still be found.
    if (handle && !(item = state.model.Find(HTREEITEM(handle)))) return FALSE;
    // Read only now, since the parent may have moved the caret while the ancestors opened.
    uint32_t oldHandle = state.caret ? state.caret->handle : 0;
    // A nonzero answer keeps the old caret, but ancestors opened above stay open.
    if (NotifyTree(state, TVN_SELCHANGING, cause, state.caret, item)) return FALSE;
    if (!Alive(hwnd, &state)) return FALSE;
    if (handle && !(item = state.model.Find(HTREEITEM(handle)))) return FALSE;
    // Null if the parent deleted the old caret item while answering; SetStateBit and the record
    // accept that.
    Item* old = state.model.Find(HTREEITEM(oldHandle));
    SetStateBit(old, TVIS_SELECTED, false);
    SetStateBit(item, TVIS_SELECTED, true);
    state.caret = item;
    if (item) EnsureVisible(state, item);
    Redraw(state);
    NotifyTree(state, TVN_SELCHANGED, cause, old, item);
    return TRUE;
}

// Opens closed ancestors, then scrolls as little as needed. The result is true only if it scrolled
// and had nothing to open, so false does not mean that the item is out of view.
bool EnsureVisible(TreeState& state, Item* item) {
    bool expanded = false;
    for (Item* p = item->parent; p; p = p->parent)
        if (!ItemModel::Expanded(*p)) expanded = true;
    if (expanded) {
        uint32_t handle = item->handle;
        std::vector<uint32_t> closed;
        for (Item* p = item->parent; p; p = p->parent)
            if (!ItemModel::Expanded(*p)) closed.push_back(p->handle);
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            Expand(state, state.model.Find(HTREEITEM(*it)), TVE_EXPAND, false);
            if (!Alive(state.hwnd, &state)) return false;
        }
        if (!(item = state.model.Find(HTREEITEM(handle)))) return false;
    }
    int row = state.model.RowOf(item);
    if (row < 0) return false;
    // At least one row, so a window lower than a row still brings the item to the top.
    int shown = std::max(1, VisibleRows(state));
    int top = Top(state);
    // With rows 3 to 7 in view, row 1 makes the top 1 and row 9 makes it 9 - 5 + 1 = 5; a row
    // already in view leaves it alone.
    if (row < top) top = row;
    if (row >= top + shown) top = row - shown + 1;
    // Compared before ScrollTo changes the position.
    bool scrolled = top != Top(state);
    ScrollTo(state, top);
    return scrolled && !expanded;
}

namespace {

// --- One function per message ---------------------------------------------------------------

LRESULT OnInsert(TreeState& state, const TVINSERTSTRUCTW* is) {
    if (!is) return 0;
    bool ok = false;
    // A null parent is valid and means the top level, so failure is reported through ok.
    Item* parent = state.model.ParentFor(is->hParent, &ok);
    if (!ok) return 0;
    const TVITEMW& tv = is->item;
    std::u16string text;
    // LPSTR_TEXTCALLBACKW is a marker, not a pointer to text, and must not be read; such an item
    // gets an empty text.
    if ((tv.mask & TVIF_TEXT) && tv.pszText && tv.pszText != LPSTR_TEXTCALLBACKW) text = tv.pszText;
    Item* item = state.model.Insert(parent, is->hInsertAfter, std::move(text));
    if (!item) return 0;
    if (tv.mask & TVIF_IMAGE) item->image = tv.iImage;
    if (tv.mask & TVIF_SELECTEDIMAGE) item->selectedImage = tv.iSelectedImage;
    if (tv.mask & TVIF_PARAM) item->param = tv.lParam;
    if (tv.mask & TVIF_CHILDREN) item->childrenFlag = tv.cChildren;
    // The selected bit is refused because only Select moves the caret, and the two must agree.
    // Without TVIS_EXPANDEDONCE the first opening is still announced.
    if (tv.mask & TVIF_STATE) item->state = tv.state & tv.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    Redraw(state);
    return static_cast<LRESULT>(item->handle);
}

LRESULT OnGetItem(TreeState& state, TVITEMW* tv) {
    if (!tv) return FALSE;
    Item* item = state.model.Find(tv->hItem);
    if (!item) return FALSE;
    if (tv->mask & TVIF_TEXT) {
        if (tv->pszText && tv->cchTextMax > 0) {
            // One place is kept for the ending zero: "Hello" into a buffer of 4 gives "Hel". A
            // cchTextMax of 0 is excluded above, as it would turn into a huge size here.
            size_t n = std::min(item->text.size(), static_cast<size_t>(tv->cchTextMax - 1));
            std::copy_n(item->text.data(), n, tv->pszText);
            tv->pszText[n] = 0;
        }
    }
    if (tv->mask & TVIF_IMAGE) tv->iImage = item->image;
    if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = item->selectedImage;
    if (tv->mask & TVIF_PARAM) tv->lParam = item->param;
    // Only the bits the caller names in stateMask come back.
    if (tv->mask & TVIF_STATE) tv->state = item->state & tv->stateMask;
    if (tv->mask & TVIF_CHILDREN) tv->cChildren = ItemModel::HasChildren(*item) ? 1 : 0;
    return TRUE;
}

LRESULT OnSetItem(TreeState& state, const TVITEMW* tv) {
    if (!tv) return FALSE;
    Item* item = state.model.Find(tv->hItem);
    if (!item) return FALSE;
    if (tv->mask & TVIF_TEXT) {
        item->text = tv->pszText && tv->pszText != LPSTR_TEXTCALLBACKW ? std::u16string(tv->pszText) : u"";
        state.model.TextChanged(item);
    }
    if (tv->mask & TVIF_IMAGE) item->image = tv->iImage;
    if (tv->mask & TVIF_SELECTEDIMAGE) item->selectedImage = tv->iSelectedImage;
    if (tv->mask & TVIF_PARAM) item->param = tv->lParam;
    if (tv->mask & TVIF_CHILDREN) item->childrenFlag = tv->cChildren;
    if (tv->mask & TVIF_STATE) {
        // The caret is moved by TVM_SELECTITEM only.
        UINT mask = tv->stateMask & ~TVIS_SELECTED;
        UINT before = item->state;
        // Bits outside the mask keep their value: a bold, expanded item given the mask cut and
        // bold with the state cut ends up expanded and cut.
        item->state = (item->state & ~mask) | (tv->state & mask);
        // The XOR shows whether the expanded bit really changed, and only then do the rows.
        // Opening an item this way sends no notifications.
        if ((before ^ item->state) & TVIS_EXPANDED) {
            state.model.RowsChanged();
            ClampTop(state);
        }
    }
    Redraw(state);
    return TRUE;
}

// The first switch answers the relations that can do without an item; those after it need one that
// still exists. A result of 0 means there is none.
LRESULT OnGetNext(TreeState& state, WPARAM relation, HTREEITEM handle) {
    Item* item = state.model.Find(handle);
    auto out = [](const Item* i) { return static_cast<LRESULT>(i ? i->handle : 0); };
    switch (relation) {
        case TVGN_ROOT:
            return out(state.model.FirstChild(nullptr));
        case TVGN_CARET:
            return out(state.caret);
        case TVGN_DROPHILITE:
            return out(state.dropHilite);
        case TVGN_FIRSTVISIBLE: {
            const auto& rows = state.model.Rows();
            // An empty tree has no row at the top position, hence the test.
            return Top(state) < static_cast<int>(rows.size()) ? out(rows[static_cast<size_t>(Top(state))]) : 0;
        }
        case TVGN_CHILD:
            // Null and TVI_ROOT both ask for the first top-level item, while an unknown handle
            // gives 0.
            if (!handle || handle == TVI_ROOT) return out(state.model.FirstChild(nullptr));
            return item ? out(state.model.FirstChild(item)) : 0;
        default:
            break;
    }
    if (!item) return 0;
    switch (relation) {
        case TVGN_NEXT:
            return out(state.model.Next(item));
        case TVGN_PREVIOUS:
            return out(state.model.Previous(item));
        case TVGN_PARENT:
            return out(item->parent);
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            int row = state.model.RowOf(item);
            // An item inside a closed parent has no row and so no visible neighbours.
            if (row < 0) return 0;
            const auto& rows = state.model.Rows();
            int to = row + (relation == TVGN_NEXTVISIBLE ? 1 : -1);
            return to >= 0 && to < static_cast<int>(rows.size()) ? out(rows[static_cast<size_t>(to)]) : 0;
        }
        default:
            return 0;
    }
}

// Deletes one item with its subtree, or the whole tree for TVI_ROOT. It still returns TRUE if the
// parent destroys the control on the way.
LRESULT OnDelete(TreeState& state, HTREEITEM handle) {
    HWND hwnd = state.hwnd;
    if (handle == TVI_ROOT) {
        // The list is read anew each round, as the parent may delete further items while it
        // answers.
        while (!state.model.TopLevel().empty()) {
            DeleteSubtree(state, state.model.TopLevel().back());
            if (!Alive(hwnd, &state)) return TRUE;
        }
        state.top = 0;
        Redraw(state);
        return TRUE;
    }
    Item* item = state.model.Find(handle);
    if (!item) return FALSE;
    // The caret inside what goes moves to the previous sibling, else the parent, else the next
    // sibling.
    uint32_t successor = 0;
    if (ItemModel::IsWithin(state.caret, item)) {
        Item* to = state.model.Previous(item);
        if (!to) to = item->parent;
        if (!to) to = state.model.Next(item);
        // The successor is picked while the item still has its neighbours, and is kept as a handle
        // because the deletion notifies the parent.
        successor = to ? to->handle : 0;
    }
    DeleteSubtree(state, item);
    if (!Alive(hwnd, &state)) return TRUE;
    Redraw(state);
    // DeleteSubtree has cleared the caret, so Select reports this as a move from no item.
    if (successor) Select(state, state.model.Find(HTREEITEM(successor)), TVC_UNKNOWN);
    return TRUE;
}

LRESULT OnSelect(TreeState& state, WPARAM how, HTREEITEM handle) {
    Item* item = state.model.Find(handle);
    // A zero handle is allowed and clears the caret or drop highlight; a nonzero one must name an
    // existing item.
    if (handle && !item) return FALSE;
    switch (how) {
        case TVGN_CARET:
            return Select(state, item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // The old bit is cleared before the new one is set, so choosing the same item again
            // leaves it highlighted.
            SetStateBit(state.dropHilite, TVIS_DROPHILITED, false);
            state.dropHilite = item;
            SetStateBit(item, TVIS_DROPHILITED, true);
            Redraw(state);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            if (!item) return FALSE;
            // Opens closed ancestors first, as an item without a row cannot be scrolled to the
            // top.
            EnsureVisible(state, item);
            if (!Alive(state.hwnd, &state)) return FALSE;
            ScrollTo(state, state.model.RowOf(item));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

LRESULT OnGetItemRect(TreeState& state, BOOL textOnly, RECT* rect) {
    if (!rect) return FALSE;
    HTREEITEM handle{};
    // The buffer carries the handle in and the rectangle out, so the handle must be read before
    // *rect is written.
    std::memcpy(&handle, rect, sizeof handle);  // the item comes in the record's first field
    Item* item = state.model.Find(handle);
    // An item hidden in a closed parent has no rectangle.
    if (!item || state.model.RowOf(item) < 0) return FALSE;
    ItemParts parts = PartsOf(state, *item);
    *rect = textOnly ? parts.label : parts.row;
    return TRUE;
}

LRESULT OnHitTest(TreeState& state, TVHITTESTINFO* info) {
    if (!info) return 0;
    UINT flags = 0;
    Item* item = HitTest(state, info->pt, &flags);
    info->flags = flags;
    info->hItem = HTREEITEM(item ? item->handle : 0);
    return static_cast<LRESULT>(item ? item->handle : 0);
}

LRESULT OnSetImageList(TreeState& state, WPARAM which, HIMAGELIST list) {
    HIMAGELIST old;
    if (which == TVSIL_NORMAL) {
        // The old list is handed back to the caller and is not destroyed here.
        old = std::exchange(state.normal, list);
        // The row height depends on the normal images, so the stored one is dropped; state images
        // leave it as it is.
        state.rowHeight = 0;
    } else if (which == TVSIL_STATE) {
        old = std::exchange(state.stateImages, list);
    } else {
        return 0;
    }
    ClampTop(state);
    Redraw(state);
    return static_cast<LRESULT>(old.value);
}

LRESULT OnVScroll(TreeState& state, WPARAM wParam) {
    // At least 1, so paging still moves in a window lower than a row.
    int page = std::max(1, VisibleRows(state));
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            // Targets are not limited here: a line up from row 0 asks for -1, and SB_BOTTOM asks
            // for the row count.
            ScrollTo(state, Top(state) - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(state, Top(state) + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(state, Top(state) - page);
            break;
        case SB_PAGEDOWN:
            ScrollTo(state, Top(state) + page);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The position is read as a signed 16-bit number, so 0xFFFF means -1.
            ScrollTo(state, static_cast<int16_t>(HIWORD(wParam)));
            break;
        case SB_TOP:
            ScrollTo(state, 0);
            break;
        case SB_BOTTOM:
            ScrollTo(state, static_cast<int>(state.model.Rows().size()));
            break;
        default:
            break;
    }
    return 0;
}

// The control goes: TVN_DELETEITEM for every item, so the parent can free what lParam holds.
void OnDestroy(TreeState& state) {
    // Runs at WM_DESTROY, while the state still exists; WM_NCDESTROY frees it afterwards.
    while (!state.model.TopLevel().empty()) {
        DeleteSubtree(state, state.model.TopLevel().back());
        if (!Alive(state.hwnd, &state)) return;
    }
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlState<TreeState>(hwnd);
    switch (message) {
        case WM_NCCREATE: {
            // The window owns this record through slot 0 until WM_NCDESTROY deletes it.
            auto* created = new TreeState;
            created->hwnd = hwnd;
            // 19 pixels a level, or 38 where icons are at least 64 wide.
            created->indent = 19 * (GetSystemMetrics(SM_CXICON) >= 64 ? 2 : 1);
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_NCDESTROY:
            // The slot is cleared before the delete, so Alive fails from here on and later
            // messages find no freed state.
            SetWindowLongPtrW(hwnd, 0, 0);
            delete state;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default:
            break;
    }
    // Messages before WM_NCCREATE have no state and get the default handling.
    if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            OnDestroy(*state);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(*state);
            return 0;
        case WM_SIZE:
            // A new height changes how many rows fit, so the top row may have to move.
            ClampTop(*state);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFONT:
            state->font = HFONT(static_cast<uint32_t>(wParam));
            // The font sets the row height, so the old one is dropped before ClampTop.
            state->rowHeight = 0;
            ClampTop(*state);
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(state->font.value);
        case WM_SETFOCUS:
            // The state is updated and redrawn before the parent hears of it, because the parent
            // may destroy the control in answer.
            state->focused = true;
            Redraw(*state);
            NotifySimple(*state, NM_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            state->focused = false;
            Redraw(*state);
            NotifySimple(*state, NM_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            OnButtonDown(*state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(*state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONDBLCLK:
            OnDoubleTap(*state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(*state, wParam);
            return 0;
        case WM_VSCROLL:
            return OnVScroll(*state, wParam);
        case TVM_INSERTITEMW:
            return OnInsert(*state, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
        case TVM_DELETEITEM:
            return OnDelete(*state, HTREEITEM(static_cast<uint32_t>(lParam)));
        case TVM_EXPAND:
            // Counts as the program's action, not the user's, so an item opened before changes
            // without notifications. An unknown handle becomes null, which Expand answers with
            // FALSE.
            return Expand(*state, state->model.Find(HTREEITEM(static_cast<uint32_t>(lParam))),
                          static_cast<UINT>(wParam), false);
        case TVM_GETITEMRECT:
            return OnGetItemRect(*state, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(state->model.Count());
        case TVM_GETINDENT:
            return state->indent;
        case TVM_SETINDENT:
            // The indent does not go below 2 pixels, or 4 with large icons.
            state->indent = std::max(static_cast<int>(wParam), 2 * (GetSystemMetrics(SM_CXICON) >= 64 ? 2 : 1));
            Redraw(*state);
            return 0;
        case TVM_GETIMAGELIST:
            // A list kind other than normal or state gives 0.
            return static_cast<LRESULT>(
                (wParam == TVSIL_NORMAL ? state->normal : wParam == TVSIL_STATE ? state->stateImages : HIMAGELIST())
                    .value);
        case TVM_SETIMAGELIST:
            return OnSetImageList(*state, wParam, HIMAGELIST(static_cast<uint32_t>(lParam)));
        case TVM_GETNEXTITEM:
            return OnGetNext(*state, wParam, HTREEITEM(static_cast<uint32_t>(lParam)));
        case TVM_SELECTITEM:
            return OnSelect(*state, wParam, HTREEITEM(static_cast<uint32_t>(lParam)));
        case TVM_GETVISIBLECOUNT:
            return VisibleRows(*state);
        case TVM_HITTEST:
            return OnHitTest(*state, reinterpret_cast<TVHITTESTINFO*>(lParam));
        case TVM_ENSUREVISIBLE: {
            Item* item = state->model.Find(HTREEITEM(static_cast<uint32_t>(lParam)));
            return item && EnsureVisible(*state, item) ? TRUE : FALSE;
        }
        case TVM_GETITEMW:
            return OnGetItem(*state, reinterpret_cast<TVITEMW*>(lParam));
        case TVM_SETITEMW:
            return OnSetItem(*state, reinterpret_cast<const TVITEMW*>(lParam));
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace ce::tree

namespace ce {

// Without CS_DBLCLKS the system would send a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK,
// and OnDoubleTap would not be reached.
WNDCLASSW TreeViewClass() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = tree::TreeProc;
    wc.lpszClassName = WC_TREEVIEW;
    return wc;
}

}  // namespace ce
