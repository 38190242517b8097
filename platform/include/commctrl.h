// The common controls: toolbar buttons (the menu bar's), tree view and image lists.
#pragma once

#include "windows.h"
#include "ce/toolbar.h"
#include "ce/treeview.h"
#include "ce/imagelist.h"
