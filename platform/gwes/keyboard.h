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

}  // namespace ce
