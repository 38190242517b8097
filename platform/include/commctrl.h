// The common controls: toolbar buttons (the menu bar's), and tree view and image lists as they come.
#pragma once

#include "windows.h"
#include "ce/toolbar.h"
#include "ce/treeview.h"
