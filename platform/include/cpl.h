// The control-panel applet protocol: CPlApplet's messages and the records applets fill in.
#pragma once

#include "windows.h"

#include "ce/cpl.h"
