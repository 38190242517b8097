// System actions that bindings trigger.
#pragma once

#include <windows.h>

void TapKey(BYTE key);
BOOL LaunchProgram(const WCHAR* file, const WCHAR* parameters);
void OpenBluetoothSettings();
void OpenBluetoothDeviceList();
// Gives 0 when no process matches or the snapshot fails; the name is compared without regard to
// case.
DWORD FindProcessByExeName(const WCHAR* exeName);
void CloseTask();
void ResetDevice();
void RotateScreen();
void ShowDesktop();
void SwitchTask();
