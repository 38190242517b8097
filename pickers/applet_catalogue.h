// The applet catalogue: the control-panel libraries of "\windows" and their applets as nodes of
// the applet picker's tree, and the target text that names the one picked.
#pragma once

#include <windows.h>
#include <commctrl.h>

// One top-level library node per applet library file of "\windows"; always 1.
int ListAppletFiles(HWND tree);
// The applets of the library that `source` begins with ("x.cpl\*.*"), under `libraryNode`.
void GetAppletContents(HWND tree, const WCHAR* source, HTREEITEM libraryNode);
// The index of the library's first applet named exactly `displayName`, or -1.
int FindAppletIndex(const WCHAR* libraryFile, const WCHAR* displayName);
// "\windows\lib.cpl,N" for an applet node (acceptable), "\windows\lib.cpl" for a library node
// (`parentText` null, not acceptable); `target` holds MAX_PATH units.
void FormatAppletTarget(const WCHAR* nodeText, const WCHAR* parentText, WCHAR* target, bool* acceptable);
