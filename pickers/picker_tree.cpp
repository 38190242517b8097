// The pickers' tree calls, sent to the tree-view control.
#include "pickers/picker_tree.h"

#include <windows.h>
#include <commctrl.h>
#include <string.h>

static HTREEITEM InsertTreeViewNode(HWND tree, HTREEITEM parent, NodePosition position, const WCHAR* text,
                                    int image, BOOL hasChildren) {
    TVINSERTSTRUCTW insert;
    memset(&insert, 0, sizeof insert);
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = position == NODE_SORTED ? TVI_SORT : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The cast drops const just to suit the structure: an insertion copies the text, so the caller
    // may reuse its buffer afterwards.
    insert.item.pszText = (LPWSTR)text;
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    if (hasChildren) {
        // Claims children that do not exist yet. The claim gives the node its expand button, and
        // opening it sends the notification on which FillNode inserts the real ones.
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = 1;
    }
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

static BOOL ReadTreeViewNodeText(HWND tree, HTREEITEM node, WCHAR* text, int units) {
    TVITEMW item;
    memset(&item, 0, sizeof item);
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = units;
    // Emptied first, so a failed read leaves an empty text rather than the buffer's old content.
    if (units > 0) text[0] = 0;
    return SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item) != 0;
}

static HTREEITEM TreeViewParentNode(HWND tree, HTREEITEM node) {
    return (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)node);
}

// Filled by position, so the order must follow the fields of PickerTreeCalls.
PickerTreeCalls pickerTree = {InsertTreeViewNode, ReadTreeViewNodeText, TreeViewParentNode};
