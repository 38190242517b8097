/*
 * Finds the program's own folder and joins paths in one static buffer, cutting off what does not
 * fit.
 */
#include "app/app_path.h"

#include <string.h>

WCHAR AppDirectory[MAX_PATH];
static WCHAR joinedPath[MAX_PATH];

void ComputeAppDirectory() {
    memset(AppDirectory, 0, sizeof(AppDirectory));
    GetModuleFileNameW(NULL, AppDirectory, MAX_PATH);
    for (int i = (int)wcslen(AppDirectory) - 1; i >= 0; --i) {
        if (AppDirectory[i] == TEXT('\\')) {
            AppDirectory[i + 1] = 0;
            break;
        }
    }
}

static void AppendPart(const WCHAR* part) {
    size_t used = wcslen(joinedPath);
    if (used < MAX_PATH - 1) wcsncat(joinedPath, part, MAX_PATH - 1 - used);
}

// AppDirectory already ends in a backslash, so none is put between directory and folder: "\App\",
// "data" and "x.bmp" give "\App\data\x.bmp".
WCHAR* JoinAppPath(const WCHAR* directory, const WCHAR* folder, const WCHAR* file) {
    memset(joinedPath, 0, sizeof(joinedPath));
    AppendPart(directory);
    AppendPart(folder);
    AppendPart(TEXT("\\"));
    AppendPart(file);
    return joinedPath;
}
