// The shell process, \Windows\shell32.exe: it owns the desktop window.
#pragma once

namespace ce {

class Device;
class Kernel;

// Makes \Windows\shell32.exe a built-in program of the device.
void RegisterShellProgram(Kernel& kernel);
// Starts the shell and returns once its desktop window exists (or the shell has ended).
void StartShell(Device& device);

}  // namespace ce
