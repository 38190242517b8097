// The device's core API: types, kernel, registry, files, resources, the shell's launching and
// notification icons, windows, drawing, text and message boxes. As on the device, the C runtime
// (<stdio.h>, <string.h>, ...) and the other SDK headers (<commctrl.h>, <aygshell.h>,
// <tlhelp32.h>, <cpl.h>, <bthutil.h>) are included by the programs that use them.
#pragma once

#include "ce/base.h"
#include "ce/kernel.h"
#include "ce/registry.h"
#include "ce/files.h"
#include "ce/resources.h"
#include "ce/shell.h"
#include "ce/user.h"
#include "ce/wsprintf.h"
#include "ce/gdi.h"
#include "ce/bluetooth.h"
#include "ce/controls.h"
#include "ce/text.h"
#include "ce/standard_controls.h"
#include "ce/menus.h"
#include "ce/dialogs.h"
