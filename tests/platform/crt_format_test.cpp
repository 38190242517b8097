// The printf family with the device's conversions and its cut-at-capacity rule. The device
// header comes first here, the host's wide header after it, to cover that order as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/crt/wformat.h"
#include "windows.h"

// The largest single allocation made while watched, so a test can show that formatting
// holds no more than the buffer it was given.
namespace {
thread_local bool g_watchAllocations = false;
thread_local size_t g_largestAllocation = 0;
}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
    if (g_watchAllocations && size > g_largestAllocation) g_largestAllocation = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using Printer = int (*)(WCHAR*, size_t, const WCHAR*, ...);

int ThroughSwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = vswprintf(buffer, count, format, args);
    va_end(args);
    return written;
}

// Formats without limit, then stores the result as if into a buffer of the given size.
int ThroughFormatWide(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const std::u16string text = ce::FormatWide(format, args);
    va_end(args);
    if (text.size() + 1 > count) return -2;  // the callers below only ask it with room
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

struct FormatCase {
    std::u16string expected;
    std::function<int(Printer, WCHAR*, size_t)> format;
    std::string label;
};

template <class... A>
FormatCase Row(std::u16string expected, const char16_t* format, A... args) {
    std::string label;
    for (const char16_t* p = format; *p; ++p) label += *p < 0x80 ? static_cast<char>(*p) : '?';
    return {std::move(expected),
            [format, args...](Printer print, WCHAR* buffer, size_t count) {
                return print(buffer, count, format, args...);
            },
            label};
}

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.label << '"';
}

const WCHAR* const kNullWide = nullptr;
const char* const kNullNarrow = nullptr;

const std::vector<FormatCase>& FormatTable() {
    static const std::vector<FormatCase> table = {
        // Integers: width is a minimum, precision a minimum of digits.
        Row(u" 5", u"%2d", 5),
        Row(u"123", u"%2d", 123),
        Row(u"-7", u"%2d", -7),
        Row(u"7   |", u"%-4d|", 7),
        Row(u"-005", u"%04d", -5),
        Row(u"+5 +0", u"%+d %+d", 5, 0),
        Row(u" 5", u"% d", 5),
        Row(u"007", u"%.3d", 7),
        Row(u"[]", u"[%.0d]", 0),
        Row(u"     007", u"%08.3d", 7),  // a precision turns zero padding off
        Row(u"-2147483648", u"%i", INT32_MIN),
        Row(u"000000ab00012345", u"%08x%08x", 0xAB, 0x12345),
        Row(u"00ab00012345", u"%04x%08x", 0xAB, 0x12345),
        Row(u"BEEF", u"%X", 0xBEEF),
        Row(u"ffffffff", u"%x", -1),
        Row(u"0xff 0XFF 0", u"%#x %#X %#x", 255, 255, 0),
        Row(u"10 010 0", u"%o %#o %#.0o", 8, 8, 0),
        Row(u"4294967295", u"%u", 4294967295u),
        Row(u"4294967295", u"%u", -1),
        Row(u"0", u"%u", 0),
        // l is the device's 32-bit long; ll and I64 are 64 bits; h is 16 bits.
        Row(u"-123456", u"%ld", LONG(-123456)),
        Row(u"4294967295 deadbeef", u"%lu %lx", ULONG(0xFFFFFFFFu), ULONG(0xDEADBEEFu)),
        Row(u"-9223372036854775808", u"%I64d", INT64_MIN),
        Row(u"18446744073709551615", u"%I64u", UINT64_MAX),
        Row(u"123456789abcdef0", u"%I64x", 0x123456789ABCDEF0ull),
        Row(u"-1 18446744073709551615", u"%lld %llu", -1LL, ~0ULL),
        Row(u"4464 -1 65535", u"%hd %hd %hu", 70000, 0xFFFF, -1),
        Row(u"7 2147483647", u"%I32d %Iu", 7, size_t(2147483647)),
        // Pointers: upper-case hex, at least eight digits.
        Row(u"00001234", u"%p", reinterpret_cast<void*>(0x1234)),
        Row(u"DEADBEEF", u"%p", reinterpret_cast<void*>(0xDEADBEEF)),
        // Floating point.
        Row(u"3.142", u"%3.3f", 3.14159),
        Row(u"-2.500", u"%3.3f", -2.5),
        Row(u"1234.568", u"%3.3f", 1234.5678),
        Row(u"0.000", u"%3.3f", 0.0),
        Row(u"1.500000", u"%f", 1.5),
        Row(u"      3.14|3.14      |", u"%10.2f|%-10.2f|", 3.14159, 3.14159),
        Row(u"-000003.14", u"%010.2f", -3.14159),
        Row(u"+2.8", u"%+.1f", 2.75),
        Row(u"3.", u"%#.0f", 3.0),
        Row(u"1.234568e+004", u"%e", 12345.678),
        Row(u"1.200000E-004", u"%E", 0.00012),
        Row(u"0.0001 1e-005 1E+020", u"%g %g %G", 0.0001, 1e-5, 1e20),
        Row(u"2.5", u"%Lg", 2.5L),
        Row(u"   inf", u"%06f", HUGE_VAL),  // no zero padding for infinity
        // Characters: %c is a WCHAR, %C and %hc narrow (code page 1252).
        Row(u"W", u"%c", u'W'),
        Row(u"\u263a", u"%c", 0x263A),
        Row(u"n\u20ac", u"%C%hc", 'n', '\x80'),
        Row(u"\u00e9", u"%lc", 0xE9),
        Row(u"    x|x    |", u"%5c|%-5c|", u'x', u'x'),
        // Strings: %s is wide, %S and %hs narrow.
        Row(u"wide", u"%s", u"wide"),
        Row(u"wide wide", u"%ls %ws", u"wide", u"wide"),
        Row(u"narrow narrow", u"%S %hs", "narrow", "narrow"),
        Row(u"caf\u00e9", u"%S", "caf\xe9"),
        Row(u"\u00e9\U0001F600", u"%s", u"\u00e9\U0001F600"),  // surrogates pass through
        Row(u"(null) (null)", u"%s %S", kNullWide, kNullNarrow),
        Row(u"(nu", u"%.3s", kNullWide),
        Row(u"ab", u"%.2s", u"abcdef"),
        Row(u"ab", u"%.2S", "abcdef"),
        Row(u"    ab|ab    |", u"%6s|%-6s|", u"ab", u"ab"),
        Row(u"000ab", u"%05s", u"ab"),  // the device zero-pads strings too
        // Width and precision from the argument list.
        Row(u"   ab", u"%*s", 5, u"ab"),
        Row(u"7   |", u"%-*d|", 4, 7),
        Row(u"7   |", u"%*d|", -4, 7),  // a negative width aligns left
        Row(u"abc", u"%.*s", 3, u"abcdef"),
        Row(u"5", u"%.*d", -1, 5),  // a negative precision counts as none
        Row(u"  3.1", u"%*.*f", 5, 1, 3.14159),
        // Percent signs and what is not a conversion.
        Row(u"%", u"%%"),
        Row(u"100% done", u"%d%% done", 100),
        Row(u"y", u"%y"),
        Row(u"abc%", u"abc%"),
        Row(u"abc%-5", u"abc%-5"),
        Row(u"", u""),
        Row(u"Halvern: 3 of 10 (30%)", u"%s: %d of %u (%d%%)", u"Halvern", 3, 10u, 30),
    };
    return table;
}

class CrtFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CrtFormat, FormatsAsTheDeviceDoes) {
    const FormatCase& c = GetParam();
    for (Printer print : {Printer(&_snwprintf), Printer(&ThroughSwprintf), Printer(&ThroughFormatWide)}) {
        WCHAR buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(c.format(print, buffer, std::size(buffer)), static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::u16string(buffer, c.expected.size()), c.expected);
        EXPECT_EQ(buffer[c.expected.size()], 0);
    }
}

// Every capacity up to the text's length cuts it to capacity - 1 characters, terminates it,
// returns -1 and writes nothing past the capacity.
TEST_P(CrtFormat, EveryShortCapacityCutsAndTerminates) {
    const FormatCase& c = GetParam();
    const size_t length = c.expected.size();
    for (size_t capacity = 0; capacity <= length + 1; ++capacity) {
        std::vector<WCHAR> buffer(length + 4, u'#');
        const int result = c.format(Printer(&_snwprintf), buffer.data(), capacity);
        if (capacity == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(buffer[0], u'#') << "capacity 0 writes nothing";
            continue;
        }
        const size_t kept = std::min(length, capacity - 1);
        EXPECT_EQ(result, capacity > length ? static_cast<int>(length) : -1) << "capacity " << capacity;
        EXPECT_EQ(std::u16string(buffer.data(), kept), c.expected.substr(0, kept)) << "capacity " << capacity;
        EXPECT_EQ(buffer[kept], 0) << "capacity " << capacity;
        for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'#') << "written past " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CrtFormat, testing::ValuesIn(FormatTable()));

// --- Capacity edges ----------------------------------------------------------------------

struct CapacityCase {
    size_t capacity;
    int result;
    std::u16string text;
};

class CrtCapacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(CrtCapacity, CutsAtTheCapacity) {
    const CapacityCase& c = GetParam();
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(_snwprintf(buffer, c.capacity, TEXT("%s-%d"), TEXT("abc"), 42), c.result);  // "abc-42"
    EXPECT_EQ(std::u16string(buffer, c.text.size()), c.text);
    if (c.capacity > 0) {
        EXPECT_EQ(buffer[c.text.size()], 0);
    }
    EXPECT_EQ(buffer[c.capacity], u'#');
}

INSTANTIATE_TEST_SUITE_P(Edges, CrtCapacity,
                         testing::Values(CapacityCase{7, 6, u"abc-42"},  // exact fit with its terminator
                                         CapacityCase{6, -1, u"abc-4"},  // one short
                                         CapacityCase{1, -1, u""},       // room for the terminator only
                                         CapacityCase{0, -1, u""},       // nothing written at all
                                         CapacityCase{12, 6, u"abc-42"}));

TEST(CrtCapacity, LongInputIsCutTo10239CharactersOfA10240Buffer) {
    const std::u16string input(20000, u'x');
    std::vector<WCHAR> buffer(10241, u'#');
    EXPECT_EQ(_snwprintf(buffer.data(), 10240, TEXT("%s"), input.c_str()), -1);
    EXPECT_EQ(std::u16string(buffer.data()), input.substr(0, 10239));
    EXPECT_EQ(buffer[10239], 0);
    EXPECT_EQ(buffer[10240], u'#');
}

TEST(CrtCapacity, NullBufferOrFormatFails) {
    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(_snwprintf(nullptr, 4, TEXT("x")), -1);
    EXPECT_EQ(_snwprintf(buffer, 4, nullptr), -1);
    EXPECT_EQ(buffer[0], 0);  // left as an empty string
}

// --- The other entry points --------------------------------------------------------------

TEST(CrtPrintf, TwoArgumentSwprintfTakesTheArraysCapacity) {
    WCHAR small[8];
    EXPECT_EQ(swprintf(small, TEXT("%d"), 1234567890), -1);
    EXPECT_EQ(std::u16string(small), u"1234567");
    WCHAR fits[16];
    EXPECT_EQ(swprintf(fits, TEXT("%s=%d"), TEXT("x"), 5), 3);
    EXPECT_EQ(std::u16string(fits), u"x=5");
}

TEST(CrtPrintf, ThreeArgumentSwprintfTakesTheGivenCount) {
    WCHAR buffer[16];
    EXPECT_EQ(swprintf(buffer, 4, TEXT("%s"), TEXT("abcdef")), -1);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(swprintf(buffer, 16, TEXT("%04X"), 0x2A), 4);
    EXPECT_EQ(std::u16string(buffer), u"002A");
}

TEST(CrtPrintf, WsprintfStoresAtMost1023CharactersAndCountsThem) {
    std::vector<WCHAR> buffer(1100, u'#');
    const std::u16string input(2000, u'y');
    EXPECT_EQ(wsprintf(buffer.data(), TEXT("%s"), input.c_str()), 1023);
    EXPECT_EQ(std::u16string(buffer.data()), input.substr(0, 1023));
    EXPECT_EQ(buffer[1024], u'#');
    EXPECT_EQ(wsprintfW(buffer.data(), TEXT("%lu-%s"), ULONG(7), TEXT("z")), 3);
    EXPECT_EQ(std::u16string(buffer.data()), u"7-z");
}

// A caller's argument list is read through a copy, so it can format the same list twice.
int FormatTwice(std::u16string* first, std::u16string* second, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    *first = ce::FormatWide(format, args);
    *second = ce::FormatWide(format, args);
    va_end(args);
    return 0;
}

TEST(CrtPrintf, FormattingLeavesTheCallersArgumentListAlone) {
    std::u16string first;
    std::u16string second;
    FormatTwice(&first, &second, TEXT("%d %s %f"), 12, TEXT("ab"), 0.5);
    EXPECT_EQ(first, u"12 ab 0.500000");
    EXPECT_EQ(second, first);
}

}  // namespace

namespace {

// Width, precision and float digits far beyond the buffer: the text is cut where the buffer
// ends, and nothing the size of the whole output is ever held.
TEST(CrtPrintf, HugeWidthsAndPrecisionsCostNoMoreThanTheBuffer) {
    struct Case {
        const char16_t* format;
        const char16_t* expected;  // the first characters
    };
    const Case cases[] = {
        {u"%10000000d", u"          "},       {u"%-10000000d|", u"7         "},
        {u"%.10000000d", u"0000000000"},      {u"%010000000d", u"0000000000"},
        {u"%.10000000x", u"0000000000"},      {u"%#.10000000o", u"0000000000"},
        {u"%.10000000f", u"7.00000000"},      {u"%.10000000e", u"7.00000000"},
        {u"%#.10000000g", u"7.00000000"},     {u"%10000000.3f", u"          "},
        {u"%.10000000a", u"0x1.c00000"},      {u"%10000000s", u"          "},
    };
    for (const Case& c : cases) {
        const bool isFloat = std::u16string_view(c.format).find_first_of(u"feEga") != std::u16string_view::npos &&
                             std::u16string_view(c.format).find(u's') == std::u16string_view::npos;
        WCHAR small[16];
        std::vector<WCHAR> wide(1100, u'#');
        g_largestAllocation = 0;
        g_watchAllocations = true;
        const int cut = isFloat ? swprintf(small, 16, c.format, 7.0)
                        : std::u16string_view(c.format).find(u's') != std::u16string_view::npos
                            ? swprintf(small, 16, c.format, u"7")
                            : swprintf(small, 16, c.format, 7);
        const int stored = isFloat ? wsprintfW(wide.data(), c.format, 7.0)
                           : std::u16string_view(c.format).find(u's') != std::u16string_view::npos
                               ? wsprintfW(wide.data(), c.format, u"7")
                               : wsprintfW(wide.data(), c.format, 7);
        g_watchAllocations = false;
        EXPECT_LT(g_largestAllocation, size_t{1} << 20) << std::string(c.format, c.format + 12).c_str();
        EXPECT_EQ(cut, -1);
        EXPECT_EQ(std::u16string(small).substr(0, 10), c.expected);
        EXPECT_EQ(stored, 1023);
        EXPECT_EQ(std::u16string(wide.data()).size(), 1023u);
        EXPECT_EQ(std::u16string(wide.data()).substr(0, 10), c.expected);
    }
}

// Past the host's precision the digits still come out right: zeros in the places of the
// fraction that a double cannot have, the exponent after them.
TEST(CrtPrintf, PrecisionBeyondTheHostsDigitsEndsWithItsExponent) {
    std::vector<WCHAR> out(30100);
    ASSERT_EQ(swprintf(out.data(), out.size(), u"%.30000e", 1.5), 30000 + 7);
    const std::u16string text(out.data());
    EXPECT_EQ(text.substr(0, 3), u"1.5");
    EXPECT_EQ(text.find_first_not_of(u'0', 3), 30002u);
    EXPECT_EQ(text.substr(30002), u"e+000");
    ASSERT_EQ(swprintf(out.data(), out.size(), u"%.30000f", 0.25), 30002);
    EXPECT_EQ(std::u16string(out.data()).substr(0, 4), u"0.25");
    EXPECT_EQ(std::u16string(out.data()).back(), u'0');
    ASSERT_EQ(swprintf(out.data(), out.size(), u"%.30000g", 0.25), 4);
    EXPECT_EQ(std::u16string(out.data()), u"0.25");
}

}  // namespace
