// Patterns of scenario expectations: ECMAScript regular expressions, checked before they are
// compiled so that no scenario text drives the library's compiler out of its bounds.
#pragma once

#include <optional>
#include <regex>
#include <string>

namespace handheld {

// Longest pattern and largest repetition count or group number a scenario may write.
inline constexpr size_t kMaxPatternLength = 256;
inline constexpr unsigned kMaxPatternCount = 1000;

// The compiled pattern, or nullopt with the reason in `error`.
std::optional<std::regex> CompilePattern(const std::string& text, std::regex::flag_type flags, std::string* error);

}  // namespace handheld
