// The names scenarios use for keys, mouse buttons, message-box answers and radio modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace handheld {

// A virtual key: a name ("left", "return", "app1", "off", "f1", a letter or digit, with or
// without the "VK_" prefix, any case) or its code (13, 0x0D).
std::optional<int> KeyCode(const std::string& word);
// 0 left, 1 right, 2 middle (ce::MouseButton's order).
std::optional<int> MouseButtonCode(const std::string& word);
// IDOK, IDCANCEL... from "ok", "cancel", "abort", "retry", "ignore", "yes", "no" or a number.
std::optional<int> AnswerCode(const std::string& word);
// 0 off, 1 on (connectable), 2 discoverable.
std::optional<int> RadioModeCode(const std::string& word);

// The list for --help.
const char* KeyNamesHelp();

}  // namespace handheld
