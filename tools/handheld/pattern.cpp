#include "tools/handheld/pattern.h"

namespace handheld {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Numbers the compiler reads into an int: counts in {n,m} and back-references \n. Their
// size is checked here, where no digit string can overflow.
bool NumbersInBounds(const std::string& text) {
    bool inBraces = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            ++i;
            if (!IsDigit(text[i])) continue;
        } else if (c == '{') {
            inBraces = true;
            continue;
        } else if (c == '}') {
            inBraces = false;
            continue;
        } else if (!inBraces || !IsDigit(c)) {
            continue;
        }
        // A run of digits in braces or after a backslash.
        unsigned value = 0;
        size_t start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            if (i - start >= 4) return false;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        --i;
        if (value > kMaxPatternCount) return false;
    }
    return true;
}

}  // namespace

std::optional<std::regex> CompilePattern(const std::string& text, std::regex::flag_type flags, std::string* error) {
    if (text.size() > kMaxPatternLength) {
        *error = "longer than " + std::to_string(kMaxPatternLength) + " characters";
        return std::nullopt;
    }
    if (!NumbersInBounds(text)) {
        *error = "a repetition count or group number over " + std::to_string(kMaxPatternCount);
        return std::nullopt;
    }
    try {
        return std::regex(text, flags);
    } catch (const std::regex_error& e) {
        *error = e.what();
        return std::nullopt;
    }
}

}  // namespace handheld
