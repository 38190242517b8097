// The configuration page of the main window: bindings, speed, cursor, the two switches and
// the Start and Stop buttons.
#pragma once

#include <windows.h>

struct MyInterfaceRecord;

// The four lists; the Start and Stop buttons are link/'s startButton and stopButton.
extern HWND buttonList;
extern HWND cursorList;
extern HWND actionList;
extern HWND speedList;
// The mouse button shown in the mouse-button list, 0..4; not stored.
extern LONG selectedButton;

// Creates the page in record->window, loads the settings and applies them; always 1.
int BuildConfigurationPage(MyInterfaceRecord* record);
// Places the Status group and the Start and Stop buttons for portrait or landscape.
void LayoutConfigurationPage(HWND window);
// A control's notification, for the commands of the checkboxes and the lists.
void HandlePageCommand(int command, int notification);
// Applies one change and saves it at once.
void UserGUISettingsChange(LONG slot, LONG value);

void FillButtonList(HWND list);
void FillActionList(HWND list);
void FillSpeedList(HWND list);
void FillCursorList(HWND list);
