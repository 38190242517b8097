// The tree view's records and messages, as far as programs fill and send them: items with a
// text, images and an expand button, inserted under a parent, read back and walked.
#pragma once

#include "ce/base.h"

#define TV_FIRST 0x1100u
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW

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
#define TVGN_CARET 0x0009u

// The parent of a top-level item, and where among its siblings an item goes.
#define TVI_ROOT (HTREEITEM(0xFFFF0000u))
#define TVI_FIRST (HTREEITEM(0xFFFF0001u))
#define TVI_LAST (HTREEITEM(0xFFFF0002u))
#define TVI_SORT (HTREEITEM(0xFFFF0003u))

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
