/*
 * Widens Windows-1252 text one byte at a time; the string form passes each char through the
 * single-byte form, so the output has exactly one unit per input byte.
 */
#include "platform/crt/ansi.h"

namespace ce {

namespace {

// 0x80..0x9F are the only bytes where 1252 differs from Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t WidenAnsi(unsigned char byte) {
    // Byte 0x85 reads index 5, giving 0x2026.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

std::u16string WidenAnsi(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(WidenAnsi(static_cast<unsigned char>(c)));
    return wide;
}

}  // namespace ce
