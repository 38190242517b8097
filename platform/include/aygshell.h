// The Pocket PC shell helpers (menu bar, dialog sizing, full screen, picture files). The
// device has none of them yet; their declarations belong here.
#pragma once

#include "windows.h"
#include "ce/menubar.h"
#include "ce/shell_dialogs.h"
