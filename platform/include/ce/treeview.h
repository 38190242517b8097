// The tree view ("SysTreeView32"): items with a text, images and an expand button, inserted
// under a parent, read back, walked, expanded, selected and hit-tested; it tells its parent
// through WM_NOTIFY.
#pragma once

#include "ce/base.h"
#include "ce/user.h"

#define WC_TREEVIEW u"SysTreeView32"

// Styles.
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020

#define TV_FIRST 0x1100u
#define TVM_DELETEITEM (TV_FIRST + 1)     // lParam: the item (its children go with it), or TVI_ROOT
#define TVM_EXPAND (TV_FIRST + 2)         // wParam: TVE_*, lParam: the item
#define TVM_GETITEMRECT (TV_FIRST + 4)    // wParam: text only; lParam: RECT*, item in its first field
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)   // wParam: TVSIL_*, lParam: HIMAGELIST; returns the old
#define TVM_GETNEXTITEM (TV_FIRST + 10)   // wParam: TVGN_*, lParam: the item
#define TVM_SELECTITEM (TV_FIRST + 11)    // wParam: TVGN_CARET, lParam: the item or NULL
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)       // lParam: TVHITTESTINFO*; returns the item or NULL
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_INSERTITEMW (TV_FIRST + 50)   // lParam: TVINSERTSTRUCTW*; returns the item or NULL
#define TVM_GETITEMW (TV_FIRST + 62)      // lParam: TVITEMW*, hItem given
#define TVM_SETITEMW (TV_FIRST + 63)      // lParam: TVITEMW*, hItem given
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW

// The item fields that a record's mask says are given or asked for.
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

// TVM_GETNEXTITEM's relations.
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u

// An item's state bits.
#define TVIS_FOCUSED 0x0001u
#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u

// TVM_EXPAND's actions, also NMTREEVIEW's action in the expand notifications.
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVE_COLLAPSERESET 0x8000u

// TVM_SETIMAGELIST's lists.
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// Where a TVM_HITTEST point lies.
#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u

// What caused a selection change (NMTREEVIEW's action in TVN_SELCHANG*).
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

// The parent of a top-level item, and where among its siblings an item goes.
#define TVI_ROOT (HTREEITEM(0xFFFF0000u))
#define TVI_FIRST (HTREEITEM(0xFFFF0001u))
#define TVI_LAST (HTREEITEM(0xFFFF0002u))
#define TVI_SORT (HTREEITEM(0xFFFF0003u))

// A text the parent supplies when asked; this tree keeps such an item's text empty.
#define LPSTR_TEXTCALLBACKW ((LPWSTR)(intptr_t)-1)

typedef struct tagTVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;  // 1: an expand button before any child exists
    LPARAM lParam;
} TVITEMW, *LPTVITEMW;
typedef TVITEMW TVITEM;
typedef LPTVITEMW LPTVITEM;

typedef struct tagTVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;
typedef TVINSERTSTRUCTW TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTW LPTVINSERTSTRUCT;

typedef struct tagTVHITTESTINFO {
    POINT pt;  // in the tree's client coordinates
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

// The common controls' notification codes (WM_NOTIFY's NMHDR.code).
#define NM_FIRST (0u - 0u)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

#define TVN_FIRST (0u - 400u)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)  // return TRUE to refuse the change
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_DELETEITEM TVN_DELETEITEMW

// The tree's notifications: itemNew is the item concerned (its handle, state and lParam;
// its text is not filled), itemOld the one losing the selection.
typedef struct tagNMTREEVIEWW {
    NMHDR hdr;
    UINT action;  // TVE_* for expansions, TVC_* for selection changes
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW;
typedef NMTREEVIEWW NMTREEVIEW;
typedef LPNMTREEVIEWW LPNMTREEVIEW;

typedef struct tagNMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
