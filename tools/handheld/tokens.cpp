/*
 * Turns the text of scenario lines into words and numbers. SplitWords cuts a line in a single
 * pass, and the three parsers each take one whole word, refusing it if anything is left over.
 * ParseDuration strips the unit and leaves the whole number to ParseInteger, which holds the range
 * and overflow checks. The parsers write their result only on success, so a caller's variable
 * keeps its old value after a refusal.
 */
#include "tools/handheld/tokens.h"

#include <cctype>
#include <cstdint>

namespace handheld {

namespace {

// Expects line[at] to be '#'. Exactly six hex digits must follow, then a blank or the end:
// "#FF8000" is a colour, while "#FF80" and "#FF8000x" start comments.
bool IsColour(const std::string& line, size_t at) {
    if (line.size() < at + 7) return false;
    for (size_t i = at + 1; i < at + 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return line.size() == at + 7 || std::isspace(static_cast<unsigned char>(line[at + 7]));
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // Tested only where a word starts, so the '#' in a#b is an ordinary character.
        if (c == '#' && !IsColour(line, i)) break;
        // A word runs to the next blank outside quotes; quotes may open anywhere in it
        // (caption="Bluetooth off").
        std::string word;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // A doubled quote has to be looked for before the closing one: "a""b" gives
                    // a"b as one word.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        word += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed) {
                *error = "unterminated quote";
                return std::nullopt;
            }
        }
        // The word is kept even when empty, so "" on a line is a way to pass an empty argument.
        words.push_back(std::move(word));
    }
    return words;
}

// Both bounds are inclusive. The sign comes before the prefix, so -0x10 is -16, and a sign or 0x
// with no digits after it is refused.
bool ParseInteger(const std::string& word, int64_t low, int64_t high, int64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    unsigned base = 10;
    if (word.size() > i + 1 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == word.size()) return false;
    // The magnitude is gathered unsigned and refused as soon as no int64_t can hold it, so
    // however many digits a number has it is in range or it is refused.
    constexpr uint64_t kMostNegative = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    for (; i < word.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        // A character that is no digit in this base becomes the base itself, which the next test
        // refuses.
        unsigned digit = std::isdigit(c)                  ? static_cast<unsigned>(c - '0')
                         : base == 16 && std::isxdigit(c) ? static_cast<unsigned>(std::tolower(c) - 'a' + 10)
                                                          : base;
        if (digit >= base) return false;
        // Tested before multiplying, so the product cannot overflow. After 922337203685477580 a
        // digit 8 still passes and gives exactly 2^63, but a 9 is refused.
        if (magnitude > (kMostNegative - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    if (!negative && magnitude == kMostNegative) return false;
    // Negating in unsigned arithmetic also works for 2^63, whose positive value no int64_t can
    // hold.
    int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

bool ParseDuration(const std::string& word, int64_t* ms) {
    constexpr int64_t kLimit = 24LL * 3600 * 1000;  // a day of device time
    auto ends = [&](const char* suffix) {
        std::string s(suffix);
        return word.size() > s.size() && word.compare(word.size() - s.size(), s.size(), s) == 0;
    };
    // Must come before the test for "s", which "250ms" would pass too.
    if (ends("ms")) return ParseInteger(word.substr(0, word.size() - 2), 0, kLimit, ms);
    if (ends("s")) {
        std::string number = word.substr(0, word.size() - 1);
        size_t dot = number.find('.');
        std::string whole = number.substr(0, dot);
        std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
        // Finer than a millisecond is refused, and so is a bare dot as in "2.s".
        if (fraction.size() > 3 || (dot != std::string::npos && fraction.empty())) return false;
        int64_t w = 0, f = 0;
        if (!ParseInteger(whole, 0, kLimit / 1000, &w)) return false;
        for (char c : fraction)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        if (!fraction.empty()) {
            while (fraction.size() < 3) fraction += '0';
            // Padding to three digits makes the fraction milliseconds: in "1.5s" the "5" becomes
            // "500", giving 1 * 1000 + 500 = 1500. The digit check above keeps stoll from
            // throwing.
            f = std::stoll(fraction);
        }
        *ms = w * 1000 + f;
        return true;
    }
    return ParseInteger(word, 0, kLimit, ms);
}

bool ParseHex32(const std::string& word, uint32_t* out) {
    std::string digits = word;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    // Eight digits fill 32 bits, so the shifts below lose nothing. A lone "0x" keeps its prefix
    // and fails at the 'x'.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    *out = value;
    return true;
}

}  // namespace handheld
