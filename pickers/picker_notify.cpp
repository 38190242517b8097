// What the pickers do with their tree's notifications: fill a node as it opens, empty it as
// it closes, follow the selection, and confirm on a double tap or two quick Returns.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "app/debug_log.h"
#include "pickers/applet_catalogue.h"
#include "pickers/picker_context.h"
#include "pickers/picker_tree.h"
#include "pickers/picker_window.h"
#include "pickers/program_search.h"

const DWORD kDoubleReturnMs = 2000;

// The program picker's target is a path through all ancestors. An applet's needs two levels at
// most: the node's text and, for an applet, its library's. With "Power" under "x.cpl" the texts
// are "Power" and "x.cpl"; for the top-level "x.cpl" the parent passed is null, which marks a
// library.
void ComputePickerTarget(const PickerVariant* variant, HWND tree, HTREEITEM node, WCHAR* target,
                         bool* acceptable) {
    if (!variant->appletPicker) {
        BuildEntryPath(tree, node, pickerContext.filterText, target, acceptable);
        return;
    }
    WCHAR text[MAX_PATH];
    WCHAR parentText[MAX_PATH];
    memset(text, 0, sizeof text);
    memset(parentText, 0, sizeof parentText);
    pickerTree.ReadNodeText(tree, node, text, MAX_PATH);
    HTREEITEM parent = pickerTree.ParentNode(tree, node);
    if (parent) pickerTree.ReadNodeText(tree, parent, parentText, MAX_PATH);
    FormatAppletTarget(text, parent ? parentText : NULL, target, acceptable);
}

// Both image numbers are set, because the tree draws a selected node with the second; setting one
// alone would make the picture change with the selection.
static void SetNodeImage(HWND tree, HTREEITEM node, int image) {
    TVITEMW item;
    memset(&item, 0, sizeof item);
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node;
    item.iImage = image;
    item.iSelectedImage = image;
    SendMessageW(tree, TVM_SETITEMW, 0, (LPARAM)&item);
}

// Lists a node's children from the search pattern built out of its ancestors: "Windows" under "\"
// gives "\Windows\*.*", and the top-level library "x.cpl" gives "x.cpl\*.*". When no pattern can
// be built, the node simply stays empty.
static void FillNode(const PickerVariant* variant, HWND tree, HTREEITEM node) {
    WCHAR pattern[MAX_PATH];
    memset(pattern, 0, sizeof pattern);
    if (!BuildSearchPattern(tree, node, pattern)) return;
    HCURSOR previous = SetCursor(LoadCursorW(NULL, IDC_WAIT));
    ShowCursor(TRUE);
    if (variant->appletPicker) {
        DebugLog(TEXT("cursor on, list applets for [%s]"), pattern);
        GetAppletContents(tree, pattern, node);
    } else {
        ListDirectory(tree, pattern, node);
    }
    SetCursor(previous);
    ShowCursor(FALSE);
}

// The tree sends this before it opens the node, so children inserted here appear with the
// expansion. The 0 that OnPickerNotify returns lets the change go on; a nonzero result would
// forbid it.
static void OnItemExpanding(const PickerVariant* variant, const NMTREEVIEWW* change) {
    HWND tree = change->hdr.hwndFrom;
    HTREEITEM node = change->itemNew.hItem;
    if (change->action == TVE_COLLAPSE) {
        SetNodeImage(tree, node, NODE_IMAGE_COLLAPSED);
        return;
    }
    SetNodeImage(tree, node, NODE_IMAGE_EXPANDED);
    FillNode(variant, tree, node);
}

// The node keeps its expand button, and the next expansion fills it afresh.
static void OnItemExpanded(const NMTREEVIEWW* change) {
    if (change->action != TVE_COLLAPSE) return;
    HWND tree = change->hdr.hwndFrom;
    HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)change->itemNew.hItem);
    while (child) {
        // The sibling is fetched before the deletion, since a deleted item's handle can no longer
        // be asked for its neighbour. Deleting a child also removes whatever was opened beneath
        // it.
        HTREEITEM next = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child);
        SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)child);
        child = next;
    }
}

// Keeps the context in step with the selection, so that a later "OK" needs no look at the tree:
// OnOk tests `acceptable` and the target text is already in place.
static void OnSelectionChanged(const PickerVariant* variant, const NMTREEVIEWW* change) {
    bool acceptable = false;
    ComputePickerTarget(variant, change->hdr.hwndFrom, change->itemNew.hItem, pickerContext.targetText, &acceptable);
    pickerContext.acceptable = acceptable;
    SetWindowTextW(pickerContext.targetLine, pickerContext.targetText);
}

// The node under the double tap becomes the target, and "OK" confirms it when acceptable.
static void OnDoubleTap(HWND window, const PickerVariant* variant, HWND tree) {
    // NM_DBLCLK carries no position, so it comes from the message being handled, in screen
    // coordinates. The casts to short keep negative coordinates negative, and the hit test needs
    // the point relative to the tree.
    DWORD position = GetMessagePos();
    TVHITTESTINFO hit;
    memset(&hit, 0, sizeof hit);
    hit.pt.x = (short)LOWORD(position);
    hit.pt.y = (short)HIWORD(position);
    ScreenToClient(tree, &hit.pt);
    HTREEITEM node = (HTREEITEM)SendMessageW(tree, TVM_HITTEST, 0, (LPARAM)&hit);
    // A double tap beside the nodes leaves the earlier target and its flag untouched.
    if (!node) return;
    bool acceptable = false;
    ComputePickerTarget(variant, tree, node, pickerContext.targetText, &acceptable);
    pickerContext.acceptable = acceptable;
    SendMessageW(window, WM_COMMAND, IDM_PICKER_OK, 0);
}

// A Return confirms only when another came less than two seconds before it; the time 0
// means none came yet, so a first Return soon after the device starts does not confirm.
static void OnReturn(HWND window) {
    // The unsigned subtraction stays right when the tick count wraps: a Return at 0xFFFFFF00 and
    // the next at 0x00000100 are 0x200, or 512 ms, apart and confirm.
    DWORD now = GetTickCount();
    if (pickerContext.lastReturnTime != 0 && now - pickerContext.lastReturnTime < kDoubleReturnMs)
        SendMessageW(window, WM_COMMAND, IDM_PICKER_OK, 0);
    // Stored after the test; stored before it, a Return would be compared with itself and confirm
    // alone.
    pickerContext.lastReturnTime = now;
}

LRESULT OnPickerNotify(HWND window, const PickerVariant* variant, const NMHDR* header) {
    if (!header || (int)header->idFrom != variant->treeId) return 0;
    // Valid to read just for the TVN_ codes. The NM_ codes bring a plain NMHDR, so their handlers
    // are given the window or the tree's handle instead of `change`.
    const NMTREEVIEWW* change = (const NMTREEVIEWW*)header;
    switch (header->code) {
        case TVN_ITEMEXPANDINGW:
            OnItemExpanding(variant, change);
            return 0;
        case TVN_ITEMEXPANDEDW:
            OnItemExpanded(change);
            return 0;
        case TVN_SELCHANGEDW:
            OnSelectionChanged(variant, change);
            return 0;
        case NM_DBLCLK:
            OnDoubleTap(window, variant, header->hwndFrom);
            return 0;
        case NM_RETURN:
            OnReturn(window);
            return 0;
        default:
            return 0;
    }
}
