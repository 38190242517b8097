/*
 * Gives the main window's handle its storage, NULL at the start.
 */
#include "ui/main_window_handle.h"

HWND mainWindow = NULL;
