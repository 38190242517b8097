// Typed text on the device's keys: the key (and whether Shift goes with it) that types a
// character on the device's US layout.
#pragma once

#include <optional>

namespace handheld {

struct KeyStroke {
    int vk = 0;
    bool shift = false;
};

// Nothing for a character the layout has no key for.
std::optional<KeyStroke> StrokeOf(char32_t c);

}  // namespace handheld
