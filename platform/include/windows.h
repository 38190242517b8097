// The device's API: the one header that device programs include.
#pragma once

// The C runtime headers a device program expects with the API.
#include <stdio.h>
#include <string.h>

#include "ce/base.h"
#include "ce/crt.h"
#include "ce/kernel.h"
#include "ce/registry.h"
#include "ce/files.h"
#include "ce/resources.h"
#include "ce/shell.h"
#include "ce/user.h"
#include "ce/gdi.h"
#include "ce/bluetooth.h"
#include "ce/cpl.h"
#include "ce/controls.h"
#include "ce/text.h"
#include "ce/standard_controls.h"
#include "ce/menus.h"
#include "ce/dialogs.h"
