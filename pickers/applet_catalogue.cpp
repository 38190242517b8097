/*
 * Fills a picker tree with control-panel libraries and their applets, and turns a chosen node into
 * the text of a target. ListAppletFiles adds the library files, GetAppletContents adds a library's
 * applets beneath its node, and FormatAppletTarget builds the path. The tree receives only an
 * applet's display name, so FindAppletIndex loads the library again and looks the index up by that
 * name.
 */
#include "pickers/applet_catalogue.h"

#include <windows.h>
#include <commctrl.h>
#include <cpl.h>
#include <stdio.h>
#include <string.h>

#include "app/debug_log.h"
#include "pickers/picker_tree.h"

static void ReverseText(WCHAR* text) {
    size_t length = wcslen(text);
    // j stays one past the unit to swap, so no index drops below zero: an empty text fails 1 < 0
    // at once, and "abc" swaps its ends and stops at 2 < 2.
    for (size_t i = 0, j = length; i + 1 < j; ++i, --j) {
        WCHAR c = text[i];
        text[i] = text[j - 1];
        text[j - 1] = c;
    }
}

// An applet may fill all 32 units of its name without a terminator; the name ends there.
static void CopyAppletName(const NEWCPLINFO* info, WCHAR* name) {
    const int units = sizeof info->szName / sizeof info->szName[0];
    int i = 0;
    for (; i < units && info->szName[i]; ++i) name[i] = info->szName[i];
    // i can reach 32, so the caller's buffer needs 33 units.
    name[i] = 0;
}

// The library's CPlApplet, or null; the export's type is known only by name.
static APPLET_PROC AppletEntry(HMODULE module) {
    typedef void (*AnyEntry)(void);
    return (APPLET_PROC)(AnyEntry)GetProcAddressW(module, TEXT("CPlApplet"));
}

int ListAppletFiles(HWND tree) {
    WCHAR pattern[MAX_PATH];
    _snwprintf(pattern, MAX_PATH, TEXT("%s\\*"), TEXT("\\windows"));
    pattern[MAX_PATH - 1] = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE || !search) return 1;
    do {
        WCHAR name[MAX_PATH];
        wcsncpy(name, entry.cFileName, MAX_PATH - 1);
        name[MAX_PATH - 1] = 0;
        ReverseText(name);
        // An equality, not a bit test: a folder with any further attribute is not skipped.
        if (entry.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) continue;
        // With the name reversed, the test for the extension becomes a test of the first four
        // units: "main.cpl" is "lpc.niam" here. The comparison ignores case. In a do-while loop,
        // continue still evaluates the condition, so a skipped file moves the search on.
        if (_wcsnicmp(name, TEXT("lpc."), 4) != 0) continue;
        ReverseText(name);
        pickerTree.InsertNode(tree, NULL, NODE_SORTED, name, NODE_IMAGE_COLLAPSED, TRUE);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return 1;
}

// The library named by the source text: everything up to its first lower-case ".cpl".
static bool LibraryNameOf(const WCHAR* source, WCHAR* library) {
    memset(library, 0, MAX_PATH * sizeof(WCHAR));
    size_t length = wcslen(source);
    if (length < 4) return false;
    for (size_t i = 0; i + 4 <= length; ++i) {
        if (wcsncmp(source + i, TEXT(".cpl"), 4) == 0) {
            // The four units of the extension are included: in "a.cpl,3" the match is at 1, so 5
            // units are copied and ",3" is dropped. A longer path is cut to leave room for the
            // terminator.
            size_t units = i + 4 < MAX_PATH - 1 ? i + 4 : MAX_PATH - 1;
            wcsncpy(library, source, units);
            library[units] = 0;
            return true;
        }
    }
    return false;
}

void GetAppletContents(HWND tree, const WCHAR* source, HTREEITEM libraryNode) {
    DebugLog(TEXT("GetAppletContents 1"));
    WCHAR library[MAX_PATH];
    if (!LibraryNameOf(source, library)) return;
    HMODULE module = LoadLibraryW(library);
    DebugLog(TEXT("GetAppletContents loaded [%s]"), library);
    if (!module) return;
    APPLET_PROC applet = AppletEntry(module);
    if (!applet) {
        FreeLibrary(module);
        return;
    }
    // A library that refuses CPL_INIT is unloaded without CPL_EXIT, which pairs only with a
    // successful start.
    if (applet(tree, CPL_INIT, 0, 0) == 0) {
        FreeLibrary(module);
        return;
    }
    LONG count = applet(tree, CPL_GETCOUNT, 0, 0);
    DebugLog(TEXT("GetAppletContents items=%d"), (int)count);
    for (LONG i = 0; i < count; ++i) {
        NEWCPLINFO info;
        // An applet that leaves the record unfilled then shows an empty name and is skipped below.
        memset(&info, 0, sizeof info);
        applet(tree, CPL_NEWINQUIRE, (LPARAM)i, (LPARAM)&info);
        WCHAR name[33];
        CopyAppletName(&info, name);
        DebugLog(TEXT("cplInfo.szName=%s"), name);
        if (!name[0]) continue;
        DebugLog(TEXT("add to tree"));
        pickerTree.InsertNode(tree, libraryNode, NODE_LAST, name, NODE_IMAGE_LEAF, FALSE);
        DebugLog(TEXT("add to tree out"));
    }
    // Sent before the library is released, since the entry point is gone once the code is
    // unloaded.
    applet(tree, CPL_EXIT, 0, 0);
    FreeLibrary(module);
}

// Returns the zero-based index of the first applet whose name matches exactly, case included, or
// -1 when the library can't be loaded or started or has no such name. With duplicate names the
// first one wins.
int FindAppletIndex(const WCHAR* libraryFile, const WCHAR* displayName) {
    HMODULE module = LoadLibraryW(libraryFile);
    if (!module) return -1;
    APPLET_PROC applet = AppletEntry(module);
    if (!applet) {
        FreeLibrary(module);
        return -1;
    }
    if (applet(NULL, CPL_INIT, 0, 0) == 0) {
        FreeLibrary(module);
        return -1;
    }
    LONG count = applet(NULL, CPL_GETCOUNT, 0, 0);
    int found = -1;
    // A match ends the loop through its condition instead of a return, so CPL_EXIT and FreeLibrary
    // still run.
    for (LONG i = 0; i < count && found < 0; ++i) {
        NEWCPLINFO info;
        memset(&info, 0, sizeof info);
        applet(NULL, CPL_NEWINQUIRE, (LPARAM)i, (LPARAM)&info);
        WCHAR name[33];
        CopyAppletName(&info, name);
        if (name[0] && wcscmp(name, displayName) == 0) found = (int)i;
    }
    applet(NULL, CPL_EXIT, 0, 0);
    FreeLibrary(module);
    return found;
}

// A node with a parent is an applet: the third one in main.cpl gives "\windows\main.cpl,2". A node
// without one is a library, which gives the path alone and is not acceptable as a choice. The
// target must hold MAX_PATH units.
void FormatAppletTarget(const WCHAR* nodeText, const WCHAR* parentText, WCHAR* target, bool* acceptable) {
    if (parentText) {
        _snwprintf(target, MAX_PATH, TEXT("\\windows\\%s,%d"), parentText, FindAppletIndex(parentText, nodeText));
        *acceptable = true;
    } else {
        _snwprintf(target, MAX_PATH, TEXT("\\windows\\%s"), nodeText);
        *acceptable = false;
    }
    // _snwprintf writes no terminator when the text fills the buffer.
    target[MAX_PATH - 1] = 0;
}
