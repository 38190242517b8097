// Tool-help snapshots of the running processes.
#pragma once

#include "windows.h"

#include "ce/toolhelp.h"
