// The program's folder and the paths of the data files beside it.
#pragma once

#include <windows.h>

extern WCHAR AppDirectory[MAX_PATH];

void ComputeAppDirectory();
// Returns the shared buffer holding directory + folder + "\" + file; the next call overwrites it.
WCHAR* JoinAppPath(const WCHAR* directory, const WCHAR* folder, const WCHAR* file);
