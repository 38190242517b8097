// The device offers no tree-view control yet: nothing is inserted and no text can be read, so
// the pickers show an empty tree.
#include "pickers/picker_tree.h"

static HTREEITEM InsertTreeViewNode(HWND /*tree*/, HTREEITEM /*parent*/, NodePosition /*position*/,
                                    const WCHAR* /*text*/, int /*image*/, BOOL /*hasChildren*/) {
    return nullptr;
}

static BOOL ReadTreeViewNodeText(HWND /*tree*/, HTREEITEM /*node*/, WCHAR* text, int units) {
    if (units > 0) text[0] = 0;
    return FALSE;
}

static HTREEITEM TreeViewParentNode(HWND /*tree*/, HTREEITEM /*node*/) {
    return nullptr;
}

PickerTreeCalls pickerTree = {InsertTreeViewNode, ReadTreeViewNodeText, TreeViewParentNode};
