// The three things program search and the applet catalogue ask of a picker's tree: insert a
// node, read a node's text, find a node's parent. A null node is the tree's top level.
#pragma once

#include <windows.h>
#include <commctrl.h>

// Where a new node goes among its siblings.
enum NodePosition {
    NODE_SORTED,  // by the tree's text order
    NODE_LAST     // after the existing children
};

// Images of the pickers' three-image strip.
const int NODE_IMAGE_EXPANDED = 0;
const int NODE_IMAGE_COLLAPSED = 1;
const int NODE_IMAGE_LEAF = 2;

struct PickerTreeCalls {
    // The new node, or null when it was not inserted; hasChildren shows an expand button.
    HTREEITEM (*InsertNode)(HWND tree, HTREEITEM parent, NodePosition position, const WCHAR* text,
                            int image, BOOL hasChildren);
    // Copies at most units - 1 characters of the node's text, terminated; FALSE when unreadable.
    BOOL (*ReadNodeText)(HWND tree, HTREEITEM node, WCHAR* text, int units);
    // The node's parent, or null for a top-level node.
    HTREEITEM (*ParentNode)(HWND tree, HTREEITEM node);
};

// The calls in use: messages to the picker window's tree-view control.
extern PickerTreeCalls pickerTree;
