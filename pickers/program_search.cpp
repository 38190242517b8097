/*
 * Fills the program picker's tree from the file system and turns its nodes back into paths. The
 * tree holds bare names, so a path is rebuilt by walking from a node up through its parents.
 * Opening a node uses this twice over: BuildSearchPattern makes the pattern from the node, and
 * ListDirectory adds what matches it as children. BuildEntryPath later gives the selected node's
 * path and tests its name against the filter. The applet picker uses BuildSearchPattern as well.
 */
#include "pickers/program_search.h"

#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "pickers/picker_context.h"
#include "pickers/picker_tree.h"

// `j` is one past the right-hand character, so an empty text needs no special case and never makes
// an index negative. For "abc" the ends are swapped once and the loop stops at the middle.
static void ReverseText(WCHAR* text) {
    size_t length = wcslen(text);
    for (size_t i = 0, j = length; i + 1 < j; ++i, --j) {
        WCHAR c = text[i];
        text[i] = text[j - 1];
        text[j - 1] = c;
    }
}

// Copies as much of `text` as fits a MAX_PATH buffer, terminated.
static void CopyCut(WCHAR* out, const WCHAR* text) {
    wcsncpy(out, text, MAX_PATH - 1);
    out[MAX_PATH - 1] = 0;
}

// Compares the name's last four characters in reversed order: "calc.exe" becomes "exe.clac", and
// "exe." must occur somewhere in the filter. The filter "*." accepts every name. The search is
// case-sensitive, and the name is turned back before the return, so the caller can go on using it.
bool MatchesFilter(WCHAR* name, const WCHAR* filter) {
    if (wcscmp(filter, TEXT("*.")) == 0) return true;
    ReverseText(name);
    WCHAR suffix[5];
    memset(suffix, 0, sizeof suffix);
    wcsncpy(suffix, name, 4);
    ReverseText(name);
    return wcsstr(filter, suffix) != NULL;
}

HTREEITEM AddFileEntry(HWND tree, const WCHAR* name, HTREEITEM parent, BOOL isDirectory) {
    WCHAR text[MAX_PATH];
    CopyCut(text, name);
    // Directories skip the filter, or the files beneath them could not be reached.
    if (!isDirectory && !MatchesFilter(text, pickerContext.filterText)) return NULL;
    if (wcscmp(text, TEXT(".")) == 0 || wcscmp(text, TEXT("..")) == 0) return NULL;
    if (isDirectory)
        return pickerTree.InsertNode(tree, parent, NODE_SORTED, text, NODE_IMAGE_COLLAPSED, TRUE);
    return pickerTree.InsertNode(tree, parent, NODE_SORTED, text, NODE_IMAGE_LEAF, FALSE);
}

// Returns 1 even when nothing was found, and the node is then left without children. The order of
// the search does not matter, as AddFileEntry inserts sorted.
int ListDirectory(HWND tree, const WCHAR* pattern, HTREEITEM parent) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return 1;
    do {
        AddFileEntry(tree, entry.cFileName, parent, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return 1;
}

// Prepends each ancestor's text, then appends the wildcard. "Games" under "Program Files" under
// "\" grows to "Program Files\Games", "\Program Files\Games" and "\Program Files\Games\*.*". The
// root's own text already ends in a backslash, so none is added after it; the root alone gives
// "\*.*". On a result of 0 `pattern` may hold part of a path and must not be used.
int BuildSearchPattern(HWND tree, HTREEITEM node, WCHAR* pattern) {
    WCHAR* text = (WCHAR*)LocalAlloc(LPTR, MAX_PATH * sizeof(WCHAR));
    WCHAR* partial = (WCHAR*)LocalAlloc(LPTR, MAX_PATH * sizeof(WCHAR));
    int result = 0;
    if (text && partial && pickerTree.ReadNodeText(tree, node, text, MAX_PATH)) {
        CopyCut(pattern, text);
        result = 1;
        for (HTREEITEM up = pickerTree.ParentNode(tree, node); up; up = pickerTree.ParentNode(tree, up)) {
            if (!pickerTree.ReadNodeText(tree, up, text, MAX_PATH)) {
                result = 0;
                break;
            }
            // _snwprintf must not read from the buffer it writes, so the path so far is copied
            // aside first.
            CopyCut(partial, pattern);
            if (wcscmp(text, TEXT("\\")) == 0)
                _snwprintf(pattern, MAX_PATH, TEXT("%s%s"), text, partial);
            else
                _snwprintf(pattern, MAX_PATH, TEXT("%s\\%s"), text, partial);
            pattern[MAX_PATH - 1] = 0;
        }
        if (result) {
            CopyCut(partial, pattern);
            if (wcscmp(partial, TEXT("\\")) == 0)
                _snwprintf(pattern, MAX_PATH, TEXT("%s*.*"), partial);
            else
                _snwprintf(pattern, MAX_PATH, TEXT("%s\\*.*"), partial);
            pattern[MAX_PATH - 1] = 0;
        }
    }
    if (text) LocalFree(text);
    if (partial) LocalFree(partial);
    return result;
}

// "calc.exe" under "Windows" under "\" becomes "Windows\calc.exe" and finally "\Windows\calc.exe";
// the root itself gives "\". The filter is tested before the loop, which reuses `text` for the
// ancestors. A path too long for MAX_PATH loses its end, not its beginning.
void BuildEntryPath(HWND tree, HTREEITEM node, const WCHAR* filter, WCHAR* path, bool* acceptable) {
    WCHAR text[MAX_PATH];
    WCHAR tail[MAX_PATH];
    memset(text, 0, sizeof text);
    pickerTree.ReadNodeText(tree, node, text, MAX_PATH);
    *acceptable = MatchesFilter(text, filter);
    // Built from the node upwards: each ancestor below the root goes in front.
    CopyCut(path, wcscmp(text, TEXT("\\")) == 0 ? TEXT("") : text);
    for (HTREEITEM up = pickerTree.ParentNode(tree, node); up; up = pickerTree.ParentNode(tree, up)) {
        memset(text, 0, sizeof text);
        pickerTree.ReadNodeText(tree, up, text, MAX_PATH);
        // The root is skipped because the last step adds the one leading backslash.
        if (wcscmp(text, TEXT("\\")) == 0) continue;
        CopyCut(tail, path);
        _snwprintf(path, MAX_PATH, TEXT("%s\\%s"), text, tail);
        path[MAX_PATH - 1] = 0;
    }
    CopyCut(tail, path);
    _snwprintf(path, MAX_PATH, TEXT("\\%s"), tail);
    path[MAX_PATH - 1] = 0;
}
