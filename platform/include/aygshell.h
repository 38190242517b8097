// Pocket PC shell helpers (menu bar, dialogs, images); declared with the rest of the API.
#pragma once
#include "windows.h"
#include "ce/menubar.h"
#include "ce/shell_dialogs.h"
