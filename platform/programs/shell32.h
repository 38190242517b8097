// The shell process, \Windows\shell32.exe: it owns the desktop window.
#pragma once

#include <cstdint>

namespace ce {

// The desktop's plain background, a light blue-grey (COLORREF): what shows wherever no
// window covers the screen, and what a drawn-over spot of it is repainted with.
inline constexpr uint32_t kDesktopColour = 0x00F0E8E0;  // RGB(0xE0, 0xE8, 0xF0)

class Device;
class Kernel;

// Makes \Windows\shell32.exe a built-in program of the device.
void RegisterShellProgram(Kernel& kernel);
// Starts the shell and returns once its desktop window exists (or the shell has ended).
void StartShell(Device& device);

}  // namespace ce
