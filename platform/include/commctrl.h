// The common controls (tree view, image lists, toolbar buttons). The device's window system
// has none of them yet beyond what <windows.h> declares; their declarations belong here.
#pragma once

#include "windows.h"
#include "ce/toolbar.h"
