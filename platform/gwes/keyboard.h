// Key state: down and toggled for each virtual key. The device keeps one for the keys as
// they are now (GetAsyncKeyState) and each thread one as of the last key message it took
// from its queue (GetKeyState, TranslateMessage), so a program sees Shift as it was when the
// key it is handling was pressed.
#pragma once

#include <array>

namespace ce {

struct KeyState {
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};

    // A press or release of `vk`; returns whether the key was down before.
    bool Apply(int vk, bool up);
    short Get(int vk) const;  // high bit down, low bit toggled
};

// The key of the device's keyboard (its US layout) that types `c`, and whether Shift goes with
// it; false for a character that no key types.
bool KeyForCharacter(char16_t c, int* vk, bool* shift);
// A character as the input panel sends it, with no key behind it: WM_CHAR to the focused window
// of the foreground window's thread (the foreground window itself when nothing has the focus).
// False when no window is in front.
bool PostCharacter(char16_t c);

}  // namespace ce
