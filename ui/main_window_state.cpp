/*
 * Gives the main window's record, handle and activation data their storage.
 */
#include "ui/main_window_state.h"

MyInterfaceRecord MyInterface;
HWND mainWindow = NULL;
SHACTIVATEINFO shellActivateInfo;
