// Start-up and the message pump.
#pragma once

#include <windows.h>

#include "app/startup_state.h"
#include "ui/main_window.h"

extern UINT ReportMessage;

int CreateMainWindow(MyInterfaceRecord* record, HINSTANCE instance);
int RunMessagePump();
