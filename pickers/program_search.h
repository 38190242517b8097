// Program search: the program picker's tree of the file system, one directory level per
// expansion, its suffix filter and the full path of a picked node.
#pragma once

#include <windows.h>
#include <commctrl.h>

// Inserts one directory or file node under `parent` (null: the top level), sorted; null when
// the entry is skipped (a file the open picker's filter refuses, "." or "..").
HTREEITEM AddFileEntry(HWND tree, const WCHAR* name, HTREEITEM parent, BOOL isDirectory);
// Adds the entries that `pattern` finds as children of `parent`; always 1.
int ListDirectory(HWND tree, const WCHAR* pattern, HTREEITEM parent);
// The node's search pattern ("\Windows\*.*") into `pattern` (MAX_PATH units); 0 when the text
// of the node or of an ancestor cannot be read.
int BuildSearchPattern(HWND tree, HTREEITEM node, WCHAR* pattern);
// Whether the name's last four characters, backwards, occur in `filter`, or `filter` is "*.".
bool MatchesFilter(WCHAR* name, const WCHAR* filter);
// The node's full path (MAX_PATH units, cut to 259 characters) and whether it passes `filter`.
void BuildEntryPath(HWND tree, HTREEITEM node, const WCHAR* filter, WCHAR* path, bool* acceptable);
