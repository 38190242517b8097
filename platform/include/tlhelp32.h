// Tool-help snapshots are declared with the rest of the kernel services.
#pragma once
#include "windows.h"
