// The configuration page of the main window.
#pragma once

#include <windows.h>

#include "ui/main_window.h"

int BuildConfigurationPage(MyInterfaceRecord* record);
