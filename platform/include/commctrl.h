// Common controls (tree view, image lists, toolbar messages); declared with the rest of the API.
#pragma once
#include "windows.h"
#include "ce/toolbar.h"
