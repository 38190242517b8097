// The Pocket PC shell helpers: menu bar, dialog sizing, full screen, activation, picture files.
#pragma once

#include "windows.h"
#include "ce/menubar.h"
#include "ce/shell_dialogs.h"
