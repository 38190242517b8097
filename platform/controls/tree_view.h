// The tree view's inside, shared by its files: the items (tree_view_items.cpp), what the
// control does to them with its notifications (tree_view.cpp), where each part of an item
// lies and how it is painted (tree_view_paint.cpp), and the stylus and keys
// (tree_view_input.cpp).
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::tree {

struct Item;
using Siblings = std::deque<Item*>;

struct Item {
    uint32_t handle = 0;
    Item* parent = nullptr;  // null for a top-level item
    Siblings children;
    // Its index among its siblings is `slot` less the parent's `base`: an insertion or deletion
    // renumbers only the shorter side, so a list built from the end or emptied from the front
    // costs the same for every child.
    int64_t slot = 0;
    int64_t base = 0;
    bool childrenSorted = true;  // the children are in text order (TVI_SORT may search them)
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = 0;  // cChildren as given: 1 shows a button before any child exists
    LPARAM param = 0;
    UINT state = 0;
    int row = -1;  // index among the rows shown, -1 while an ancestor is collapsed
};

// The items and their order: each item's children in a vector, top-level items as the children
// of a hidden root, handles that are never used twice within one control.
class ItemModel {
public:
    ItemModel();
    ItemModel(const ItemModel&) = delete;
    ItemModel& operator=(const ItemModel&) = delete;

    // The item of a handle; null for NULL, TVI_ROOT and handles of deleted items.
    Item* Find(HTREEITEM handle) const;
    // TVI_ROOT (or NULL) as the parent means the top level.
    Item* ParentFor(HTREEITEM handle, bool* ok) const;
    // Inserts under `parent` (null: the top level) at TVI_FIRST, TVI_LAST, TVI_SORT or after a
    // sibling; null when `after` names no child of that parent.
    Item* Insert(Item* parent, HTREEITEM after, std::u16string text);
    // The subtree under `item`, children before their parents (the order of deletion).
    std::vector<Item*> Subtree(Item* item) const;
    // Removes `item` with everything under it.
    void Erase(Item* item);
    // Text changed: keeps the parent's sorted flag true only while the order holds.
    void TextChanged(Item* item);

    const Siblings& TopLevel() const { return root_.children; }
    const Siblings& SiblingsOf(const Item* item) const;
    size_t IndexOf(const Item* item) const;
    Item* Next(const Item* item) const;
    Item* Previous(const Item* item) const;
    Item* FirstChild(const Item* item) const;  // null item: the first top-level item
    size_t Count() const { return items_.size(); }
    static bool HasChildren(const Item& item) { return !item.children.empty() || item.childrenFlag > 0; }
    static bool Expanded(const Item& item) { return (item.state & TVIS_EXPANDED) != 0; }
    static int Level(const Item& item);
    static bool IsWithin(const Item* item, const Item* ancestor);  // true for the item itself

    // The rows: every item whose ancestors are all expanded, in display order.
    const std::vector<Item*>& Rows();
    int RowOf(const Item* item);  // -1 while an ancestor is collapsed
    void RowsChanged() { rowsDirty_ = true; }

private:
    Item* OwnerOf(const Item* item) { return item->parent ? item->parent : &root_; }
    const Item* OwnerOf(const Item* item) const { return item->parent ? item->parent : &root_; }
    void Place(Item* owner, size_t at, Item* item);
    void Unplace(Item* owner, size_t at);

    Item root_;
    std::unordered_map<uint32_t, std::unique_ptr<Item>> items_;
    uint32_t next_ = 1;
    bool rowsDirty_ = true;
    std::vector<Item*> rows_;
};

// The control's record.
struct TreeState {
    HWND hwnd{};
    ItemModel model;
    Item* caret = nullptr;
    Item* dropHilite = nullptr;
    HIMAGELIST normal{};
    HIMAGELIST stateImages{};
    HFONT font{};  // WM_SETFONT's; null: the system's control font
    int top = 0;   // the first row shown as last set; read it through Top(), which keeps it in range
    int indent = 0;
    mutable int rowHeight = 0;  // worked out again when the font or the image list changes (0)
    bool focused = false;
    // The stylus went down on an item (its icon or label): tapped on release.
    uint32_t pressed = 0;
    bool pressedInside = false;
};

// --- What the control does, with its notifications (tree_view.cpp) -------------------------

// A notification's record as the parent sees it.
NMTREEVIEWW Record(UINT action, const Item* oldItem, const Item* newItem);
// WM_NOTIFY to the parent with the control's id; the parent's answer.
LRESULT Notify(TreeState& state, NMHDR* header, UINT code);
LRESULT NotifySimple(TreeState& state, UINT code);
// False when the control went away while its parent answered.
bool Alive(HWND hwnd, const TreeState* state);

// TVE_EXPAND, TVE_COLLAPSE (with TVE_COLLAPSERESET) or TVE_TOGGLE. `byUser` expansions always
// notify; programmatic ones only until the item has been expanded once.
BOOL Expand(TreeState& state, Item* item, UINT code, bool byUser);
// Makes `item` (or nothing) the caret with TVN_SELCHANGING and TVN_SELCHANGED.
BOOL Select(TreeState& state, Item* item, UINT cause);
// Scrolls (and expands ancestors) so the item is in view; true when it scrolled only.
bool EnsureVisible(TreeState& state, Item* item);

// --- Geometry and painting (tree_view_paint.cpp) -------------------------------------------

int RowHeight(const TreeState& state);
int VisibleRows(const TreeState& state);  // whole rows the window holds
bool HasScrollBar(TreeState& state);
void ClampTop(TreeState& state);
// The first row shown, brought into range first (deletions leave that to whoever looks next,
// so emptying a large item does not lay the rows out once per child).
int Top(TreeState& state);

struct ItemParts {
    RECT row;     // the whole row, across the window
    RECT button;  // empty when the item shows none
    RECT image;   // empty without an image list
    RECT label;   // the text with its margin
    int cellsLeft = 0;  // where the item's indentation ends
};
ItemParts PartsOf(TreeState& state, const Item& item);
// TVM_HITTEST in client coordinates.
Item* HitTest(TreeState& state, POINT p, UINT* flags);
void Paint(TreeState& state);
void Redraw(TreeState& state);

// The scroll bar at the right edge, inside the client area, when the rows outgrow the window.
struct ScrollParts {
    RECT bar, up, down, thumb;
};
ScrollParts ScrollPartsOf(TreeState& state);
void ScrollTo(TreeState& state, int top);

// --- The stylus and the keys (tree_view_input.cpp) ------------------------------------------

void OnButtonDown(TreeState& state, POINT p);
void OnButtonUp(TreeState& state, POINT p);
void OnDoubleTap(TreeState& state, POINT p);
void OnKeyDown(TreeState& state, WPARAM key);

}  // namespace ce::tree
