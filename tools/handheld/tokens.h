// Splitting a scenario line into words: blanks separate them, "double quotes" anywhere in a
// word keep blanks (a doubled "" inside them is one quote), and a word starting with '#'
// begins a comment, unless it is a colour "#RRGGBB".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace handheld {

// The words of one line; nullopt with the reason for an unterminated quote.
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string* error);

// Numbers as scenarios write them: decimal or 0x hexadecimal, optionally negative.
bool ParseInteger(const std::string& word, int64_t low, int64_t high, int64_t* out);
// A duration in device milliseconds: "250", "250ms", "2s", "1.5s".
bool ParseDuration(const std::string& word, int64_t* ms);
// A bare hexadecimal number ("80", "0x00010000") of at most 32 bits.
bool ParseHex32(const std::string& word, uint32_t* out);

}  // namespace handheld
