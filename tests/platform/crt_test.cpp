// The wide string functions and character classes. The host's wide headers come first on
// purpose: device code that includes them as well must still reach the WCHAR versions.
#include <gtest/gtest.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>
#include <type_traits>
#include <utility>

#include "windows.h"

namespace {

// --- Living beside the host's wchar_t functions --------------------------------------------

TEST(CrtOverloads, WcharTextReachesTheDeviceFunctions) {
    // These checks settle overload choice at compile time. The result is const exactly when the
    // text argument is, and towlower gives back a WCHAR instead of the host's wider integer type.
    // If the WCHAR overloads vanished, the pointer calls would not compile, because a char16_t
    // pointer does not convert to a wchar_t pointer.
    static_assert(std::is_same_v<decltype(wcschr(std::declval<const WCHAR*>(), u'a')), const WCHAR*>);
    static_assert(std::is_same_v<decltype(wcschr(std::declval<WCHAR*>(), u'a')), WCHAR*>);
    static_assert(std::is_same_v<decltype(wcsstr(std::declval<const WCHAR*>(), u"a")), const WCHAR*>);
    static_assert(std::is_same_v<decltype(wcsrchr(std::declval<WCHAR*>(), u'a')), WCHAR*>);
    static_assert(std::is_same_v<decltype(towlower(std::declval<WCHAR>())), WCHAR>);

    EXPECT_EQ(wcslen(TEXT("abc")), 3u);
    EXPECT_EQ(wcslen(L"abcd"), 4u);  // the host's own still works on its wchar_t
    // The host's iswctype would take _HEX for one of its own class descriptors.
    const WCHAR f = u'F';
    // The type of the first argument picks the overload, so it has to be a WCHAR here. F is the
    // last hex letter and G the first letter past it.
    EXPECT_NE(iswctype(f, _HEX), 0);
    EXPECT_EQ(iswctype(WCHAR(u'G'), _HEX), 0);
    // char and int arguments resolve without ambiguity.
    EXPECT_NE(iswdigit('7'), 0);
    // The character sits in an int on purpose. _LOWER is a device class bit, so the answer has a
    // meaning only if the int form also lands in the device's iswctype.
    const int ch = u'x';
    EXPECT_EQ(towupper(ch), u'X');
    EXPECT_NE(iswctype(ch, _LOWER), 0);
}

// --- Copying and appending ---------------------------------------------------------------

TEST(CrtStrings, CopyAndAppend) {
    WCHAR buffer[16];
    // The functions return their destination, which is compared here as a pointer; the contents
    // are checked separately below.
    EXPECT_EQ(wcscpy(buffer, TEXT("Tarn")), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Tarn");
    EXPECT_EQ(wcscat(buffer, TEXT("bit")), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Tarnbit");
    wcscpy(buffer, TEXT(""));
    EXPECT_EQ(buffer[0], 0);
}

// The count is the exact number of units written. For "ab" and 5 that is two letters and three
// zeros, leaving indexes 5 to 7 alone; for "abcdef" and 3 it is three letters and no terminator.
// The '#' fill makes a write beyond the count visible.
TEST(CrtStrings, WcsncpyPadsShortSourcesAndLeavesLongOnesUnterminated) {
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, TEXT("ab"), 5);
    // Both strings need the explicit length 8, since building them from a bare pointer would stop
    // at the first zero and hide the padding and the untouched tail.
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0\0\0###", 8));

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, TEXT("abcdef"), 3);
    // Nothing terminates the buffer at this point, so reading it without a length would run past
    // the array.
    EXPECT_EQ(std::u16string(buffer, 8), u"abc#####");
}

// The count limits the units taken from the source, and the terminator comes on top. "ab" plus two
// units of "cdef" gives "abcd" with a zero at index 4, while index 5 keeps its '#'. A count larger
// than the source, as with "x" and 10, stops at the source's end.
TEST(CrtStrings, WcsncatAppendsAtMostCountAndTerminates) {
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcscpy(buffer, TEXT("ab"));
    wcsncat(buffer, TEXT("cdef"), 2);
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"abcd\0#", 6));
    wcsncat(buffer, TEXT("x"), 10);
    EXPECT_EQ(std::u16string(buffer), u"abcdx");
}

// --- Comparison --------------------------------------------------------------------------

int Sign(int v) {
    // Comparison functions promise only the sign of their result, so it is reduced to -1, 0 or 1
    // before comparing: 32 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

// One pair of strings with the expected sign for the exact and the case-folding comparison. A
// count of SIZE_MAX marks a row for the unbounded functions; another count, zero included, sends
// it to the bounded ones.
struct CompareCase {
    const char16_t* a;
    const char16_t* b;
    size_t count;  // for the bounded forms
    int exact;     // sign of wcscmp / wcsncmp
    int folded;    // sign of _wcsicmp / _wcsnicmp
};

class CrtCompare : public testing::TestWithParam<CompareCase> {};

// Unbounded rows also run with the arguments swapped and must then give the opposite sign, which
// catches a comparison that is right in one direction only. Bounded rows run in the given order
// alone.
TEST_P(CrtCompare, OrdersByUnsignedUnitAndFoldsCase) {
    const CompareCase& c = GetParam();
    if (c.count == SIZE_MAX) {
        EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.exact);
        EXPECT_EQ(Sign(wcscmp(c.b, c.a)), -c.exact);
        EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.folded);
        EXPECT_EQ(Sign(_wcsicmp(c.b, c.a)), -c.folded);
    } else {
        EXPECT_EQ(Sign(wcsncmp(c.a, c.b, c.count)), c.exact);
        EXPECT_EQ(Sign(_wcsnicmp(c.a, c.b, c.count)), c.folded);
    }
}

// In the row "abc" against "ABD" the exact result is 1, because 'a' (0x61) is above 'A' (0x41),
// but after folding the first difference is 'c' against 'd', so it is -1. "abcd" and "abce" are
// equal for three units and differ at the fourth. A count of 0 compares nothing and means equal; a
// count of 10 on "ab" must stop at the terminators.
INSTANTIATE_TEST_SUITE_P(
    Table, CrtCompare,
    testing::Values(
        CompareCase{u"abc", u"abc", SIZE_MAX, 0, 0}, CompareCase{u"a", u"b", SIZE_MAX, -1, -1},
        CompareCase{u"ab", u"abc", SIZE_MAX, -1, -1}, CompareCase{u"", u"a", SIZE_MAX, -1, -1},
        CompareCase{u"HeLLo", u"hello", SIZE_MAX, -1, 0}, CompareCase{u"abc", u"ABD", SIZE_MAX, 1, -1},
        // Folding goes to lower case: '_' (0x5F) sorts before 'a' but after 'A'.
        CompareCase{u"_", u"A", SIZE_MAX, 1, -1},
        // Units are unsigned: é and U+FFFF sort after ASCII.
        CompareCase{u"\u00e9", u"z", SIZE_MAX, 1, 1}, CompareCase{u"\uffff", u"a", SIZE_MAX, 1, 1},
        CompareCase{u"\u00c9cole", u"\u00e9cole", SIZE_MAX, -1, 0},
        CompareCase{u"\u0100", u"\u0101", SIZE_MAX, -1, 0}, CompareCase{u"abcd", u"abce", 3, 0, 0},
        CompareCase{u"abcd", u"abce", 4, -1, -1}, CompareCase{u"ABCx", u"abcY", 3, -1, 0},
        CompareCase{u"a", u"b", 0, 0, 0}, CompareCase{u"ab", u"ab", 10, 0, 0}));

// --- Searching ---------------------------------------------------------------------------

TEST(CrtSearch, ChrAndRchrFindFirstAndLastAndTheTerminator) {
    // The commas are at indexes 1 and 3 and the terminator is at 5. Searching for zero finds that
    // terminator instead of failing, from either end.
    const WCHAR* text = TEXT("a,b,c");
    EXPECT_EQ(wcschr(text, u','), text + 1);
    EXPECT_EQ(wcsrchr(text, u','), text + 3);
    EXPECT_EQ(wcschr(text, 0), text + 5);
    EXPECT_EQ(wcsrchr(text, 0), text + 5);
    EXPECT_EQ(wcschr(text, u'x'), nullptr);
    EXPECT_EQ(wcsrchr(text, u'x'), nullptr);

    // A writable array selects the non-const overload, whose result can be written through.
    // Putting a zero over the '=' cuts the text down to "key".
    WCHAR mutableText[] = u"key=value";
    WCHAR* eq = wcschr(mutableText, u'=');
    ASSERT_NE(eq, nullptr);
    *eq = 0;
    EXPECT_EQ(std::u16string(mutableText), u"key");
}

// In "aaab" the needle "aab" matches two units at index 0 and then fails, so the search has to
// resume at index 1, where the real match begins. An empty needle matches at the start, and a
// needle longer than the text gives null.
TEST(CrtSearch, Wcsstr) {
    const WCHAR* text = TEXT("aaab");
    EXPECT_EQ(wcsstr(text, TEXT("aab")), text + 1);  // a partial match must not skip ahead
    EXPECT_EQ(wcsstr(text, TEXT("")), text);
    EXPECT_EQ(wcsstr(text, TEXT("b")), text + 3);
    EXPECT_EQ(wcsstr(text, TEXT("aaabx")), nullptr);
    EXPECT_EQ(wcsstr(TEXT(""), TEXT("a")), nullptr);
}

// Two spaces and a tab make a leading span of 3, and the four letters of "word" put the comma at
// index 7. When no unit of the set occurs, wcscspn returns the whole length while wcspbrk returns
// null.
TEST(CrtSearch, SpanAndBreak) {
    const WCHAR* text = TEXT("  \tword, more");
    EXPECT_EQ(wcsspn(text, TEXT(" \t")), 3u);
    EXPECT_EQ(wcscspn(text, TEXT(",")), 7u);
    EXPECT_EQ(wcscspn(text, TEXT("#")), wcslen(text));
    EXPECT_EQ(wcspbrk(text, TEXT(",;")), text + 7);
    EXPECT_EQ(wcspbrk(text, TEXT("#")), nullptr);
}

// Both functions change the array itself and return it. The lower-case pass works on the
// upper-cased result, so the À and Z that the first pass left alone are changed now. The space,
// underscore and digit stay as they are in both directions.
TEST(CrtStrings, LowerAndUpperInPlace) {
    WCHAR text[] = u"Caf\u00e9 \u00c0 Z_9";
    EXPECT_EQ(_wcsupr(text), text);
    EXPECT_EQ(std::u16string(text), u"CAF\u00c9 \u00c0 Z_9");
    EXPECT_EQ(_wcslwr(text), text);
    EXPECT_EQ(std::u16string(text), u"caf\u00e9 \u00e0 z_9");
}

// --- Numbers -----------------------------------------------------------------------------

struct NumberCase {
    const char16_t* text;
    // Base 0 lets the prefix decide: 0x means hexadecimal, a leading 0 octal, anything else
    // decimal.
    int base;
    long value;
    size_t consumed;  // where end points, from the start
    bool range;       // errno becomes ERANGE
};

class CrtWcstol : public testing::TestWithParam<NumberCase> {};

// The errno reset comes first because a successful conversion does not clear an old value. When no
// number is found, end must equal the start of the text, which the rows express as a consumed
// length of 0.
TEST_P(CrtWcstol, ParsesAndPointsPastTheNumber) {
    const NumberCase& c = GetParam();
    WCHAR* end = nullptr;
    errno = 0;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
    EXPECT_EQ(end, c.text + c.consumed);
    EXPECT_EQ(errno == ERANGE, c.range);
}

// In "  -42x" two spaces, a sign and two digits make 5 consumed units. "019" in base 0 is octal,
// so it stops before the 9 with value 1. Base 1 is not valid and consumes nothing. On overflow the
// value is clamped, yet end still passes all the digits, 23 of them in the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, CrtWcstol,
    testing::Values(NumberCase{u"123", 10, 123, 3, false}, NumberCase{u"  -42x", 10, -42, 5, false},
                    NumberCase{u"+7", 10, 7, 2, false}, NumberCase{u"\t\n 9", 10, 9, 4, false},
                    NumberCase{u"0x1F", 16, 31, 4, false}, NumberCase{u"1f", 16, 31, 2, false},
                    NumberCase{u"0X1F", 0, 31, 4, false}, NumberCase{u"017", 0, 15, 3, false},
                    NumberCase{u"017", 10, 17, 3, false}, NumberCase{u"019", 0, 1, 2, false},
                    NumberCase{u"0", 0, 0, 1, false},
                    // "0x" without a hex digit is the number 0 followed by "x".
                    NumberCase{u"0x", 16, 0, 1, false}, NumberCase{u"0xg", 0, 0, 1, false},
                    NumberCase{u"abc", 10, 0, 0, false}, NumberCase{u"", 10, 0, 0, false},
                    NumberCase{u"  -", 10, 0, 0, false}, NumberCase{u"12", 1, 0, 0, false},
                    // The device's long is 32 bits.
                    NumberCase{u"2147483647", 10, 2147483647L, 10, false},
                    NumberCase{u"-2147483648", 10, -2147483647L - 1, 11, false},
                    NumberCase{u"2147483648", 10, 2147483647L, 10, true},
                    NumberCase{u"-2147483649", 10, -2147483647L - 1, 11, true},
                    NumberCase{u"FFFFFFFF", 16, 2147483647L, 8, true},
                    NumberCase{u"99999999999999999999999", 10, 2147483647L, 23, true}));

// The single errno reset covers the first two conversions, neither of which may set it, so their
// order before the overflowing "100000000" matters. That value needs 33 bits and is clamped to the
// 32-bit maximum. A null end pointer is accepted.
TEST(CrtNumbers, WcstoulUsesTheDevicesUnsignedLongRange) {
    WCHAR* end = nullptr;
    errno = 0;
    EXPECT_EQ(wcstoul(TEXT("FFFFFFFF"), &end, 16), 0xFFFFFFFFul);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(wcstoul(TEXT("-1"), nullptr, 10), 0xFFFFFFFFul);  // negated in the unsigned type
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(wcstoul(TEXT("100000000"), nullptr, 16), 0xFFFFFFFFul);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(wcstoul(TEXT("0x10"), nullptr, 0), 16ul);
}

// Conversion stops at the first unit that does not fit, so "0x10" yields the 0 before the x, and
// text without a leading number yields 0.
TEST(CrtNumbers, WtoiReadsTheLeadingDecimalNumber) {
    EXPECT_EQ(_wtoi(TEXT("42abc")), 42);
    EXPECT_EQ(_wtoi(TEXT("  -7")), -7);
    EXPECT_EQ(_wtoi(TEXT("0x10")), 0);  // decimal only
    EXPECT_EQ(_wtoi(TEXT("x")), 0);
    EXPECT_EQ(_wtol(TEXT("123456")), 123456L);
}

// --- Character classes -------------------------------------------------------------------

constexpr wctype_t kClasses[] = {_UPPER, _LOWER, _DIGIT, _SPACE, _PUNCT, _CONTROL, _BLANK, _HEX, 0x0100};

struct ClassCase {
    char16_t c;
    int classes;  // every class bit the character has
};

class CrtClasses : public testing::TestWithParam<ClassCase> {};

// Each class is asked for on its own, and the answer must be zero or that very bit. The hits are
// gathered with OR and compared as a whole, so a surplus class fails as surely as a missing one:
// 'G' must collect the letter bit and _UPPER but not _HEX.
TEST_P(CrtClasses, HasExactlyItsClasses) {
    const ClassCase& c = GetParam();
    int found = 0;
    for (wctype_t type : kClasses) {
        const int hit = iswctype(c.c, type);
        EXPECT_TRUE(hit == 0 || hit == static_cast<int>(type)) << type;
        if (hit) found |= static_cast<int>(type);
    }
    EXPECT_EQ(found, c.classes) << std::hex << "U+" << static_cast<int>(c.c);
    // The helpers agree with the class bits.
    EXPECT_EQ(iswalpha(c.c) != 0, (c.classes & _ALPHA) != 0);
    // The helpers may return any non-zero value for yes, so both sides are reduced to a bool
    // before they are compared.
    EXPECT_EQ(iswdigit(c.c) != 0, (c.classes & _DIGIT) != 0);
    EXPECT_EQ(iswxdigit(c.c) != 0, (c.classes & _HEX) != 0);
    EXPECT_EQ(iswspace(c.c) != 0, (c.classes & _SPACE) != 0);
    EXPECT_EQ(iswupper(c.c) != 0, (c.classes & _UPPER) != 0);
    EXPECT_EQ(iswlower(c.c) != 0, (c.classes & _LOWER) != 0);
    EXPECT_EQ(iswpunct(c.c) != 0, (c.classes & _PUNCT) != 0);
    EXPECT_EQ(iswcntrl(c.c) != 0, (c.classes & _CONTROL) != 0);
    EXPECT_EQ(iswalnum(c.c) != 0, (c.classes & (_ALPHA | _DIGIT)) != 0);
}

// The letter bit that goes with each upper and lower case row below, and the only one on U+4E2D, a
// letter without case.
constexpr int kLetter = 0x0100;

// The rows sit on the borders between classes. A tab is blank but a line feed is only space;
// U+0085 counts as control and not as space; U+00D7 and U+00F7 are punctuation in the midst of
// letters; U+E000 belongs to no class.
INSTANTIATE_TEST_SUITE_P(
    Table, CrtClasses,
    testing::Values(ClassCase{u'A', kLetter | _UPPER | _HEX}, ClassCase{u'F', kLetter | _UPPER | _HEX},
                    ClassCase{u'G', kLetter | _UPPER}, ClassCase{u'f', kLetter | _LOWER | _HEX},
                    ClassCase{u'z', kLetter | _LOWER}, ClassCase{u'0', _DIGIT | _HEX},
                    ClassCase{u'9', _DIGIT | _HEX}, ClassCase{u' ', _SPACE | _BLANK},
                    ClassCase{u'\t', _SPACE | _BLANK | _CONTROL}, ClassCase{u'\n', _SPACE | _CONTROL},
                    ClassCase{u'\r', _SPACE | _CONTROL}, ClassCase{0, _CONTROL}, ClassCase{0x7F, _CONTROL},
                    ClassCase{0x85, _CONTROL}, ClassCase{u'!', _PUNCT}, ClassCase{u'_', _PUNCT},
                    ClassCase{u'~', _PUNCT}, ClassCase{u'@', _PUNCT}, ClassCase{u'[', _PUNCT},
                    ClassCase{0xA0, _SPACE | _BLANK}, ClassCase{0xA9, _PUNCT}, ClassCase{0xD7, _PUNCT},
                    ClassCase{0xF7, _PUNCT}, ClassCase{0xC9, kLetter | _UPPER},
                    ClassCase{0xE9, kLetter | _LOWER}, ClassCase{0xDF, kLetter | _LOWER},
                    ClassCase{0xFF, kLetter | _LOWER}, ClassCase{0x0100, kLetter | _UPPER},
                    ClassCase{0x0101, kLetter | _LOWER}, ClassCase{0x0178, kLetter | _UPPER},
                    ClassCase{0x03A9, kLetter | _UPPER}, ClassCase{0x0436, kLetter | _LOWER},
                    ClassCase{0x4E2D, kLetter}, ClassCase{0x2003, _SPACE | _BLANK}, ClassCase{0x2028, _SPACE},
                    ClassCase{0x2014, _PUNCT}, ClassCase{0xE000, 0}));

// A mask of several bits matches when the character has at least one of them, so '5' passes _ALPHA
// | _DIGIT but not _ALPHA. A space is printable without being graphic, and a tab is neither asked
// for nor accepted as printable.
TEST(CrtClasses, AlphaMatchesLettersWithAndWithoutCase) {
    EXPECT_NE(iswctype(WCHAR(u'q'), _ALPHA), 0);
    EXPECT_NE(iswctype(WCHAR(0x4E2D), _ALPHA), 0);
    EXPECT_EQ(iswctype(WCHAR(u'5'), _ALPHA), 0);
    EXPECT_NE(iswctype(WCHAR(u'5'), _ALPHA | _DIGIT), 0);
    EXPECT_EQ(iswprint(WCHAR(u'\t')), 0);
    EXPECT_NE(iswprint(WCHAR(u' ')), 0);
    EXPECT_EQ(iswgraph(WCHAR(u' ')), 0);
}

struct CasePair {
    char16_t lower;
    char16_t upper;
};

class CrtCaseMapping : public testing::TestWithParam<CasePair> {};

// Besides the two conversions, a character already in the wanted case must come back unchanged, so
// a mapping that simply toggles case would fail.
TEST_P(CrtCaseMapping, MapsBothWays) {
    const CasePair& c = GetParam();
    EXPECT_EQ(towupper(c.lower), c.upper);
    EXPECT_EQ(towlower(c.upper), c.lower);
    EXPECT_EQ(towupper(c.upper), c.upper);
    EXPECT_EQ(towlower(c.lower), c.lower);
}

// No single offset covers these pairs. 0xE9 and 0xC9 are 0x20 apart, 0x3AC and 0x386 are 0x26
// apart, and 0x451 and 0x401 are 0x50 apart. The capital is even in 0x100 and 0x101 but odd in
// 0x139 and 0x13A, and 0xFF has its capital outside Latin-1.
INSTANTIATE_TEST_SUITE_P(Table, CrtCaseMapping,
                         testing::Values(CasePair{u'a', u'A'}, CasePair{u'z', u'Z'}, CasePair{0xE0, 0xC0},
                                         CasePair{0xE9, 0xC9}, CasePair{0xFE, 0xDE}, CasePair{0xFF, 0x178},
                                         CasePair{0x101, 0x100}, CasePair{0x13A, 0x139},
                                         CasePair{0x17E, 0x17D}, CasePair{0x153, 0x152},
                                         CasePair{0x3B1, 0x391}, CasePair{0x3C9, 0x3A9},
                                         CasePair{0x3AC, 0x386}, CasePair{0x430, 0x410},
                                         CasePair{0x44F, 0x42F}, CasePair{0x451, 0x401}));

// Several of these would be changed by a careless 0x20 offset: '@' would become '`', '[' would
// become '{', and 0xD7 would become 0xF7. Others, such as 0xDF, are lower-case letters for which
// no single-unit counterpart is given.
TEST(CrtCaseMapping, CharactersWithoutACounterpartStay) {
    for (char16_t c : {u'1', u'_', u'@', u'[', u'`', u'{', char16_t(0xD7), char16_t(0xF7), char16_t(0xDF),
                       char16_t(0xB5), char16_t(0x138), char16_t(0x4E2D), char16_t(0xFFFF)}) {
        EXPECT_EQ(towupper(c), c) << static_cast<int>(c);
        EXPECT_EQ(towlower(c), c) << static_cast<int>(c);
    }
    // These three mappings go one way, so they cannot stand in the CasePair table, which demands a
    // round trip: U+0131 becomes 'I', but 'I' becomes a plain 'i'.
    EXPECT_EQ(towupper(WCHAR(0x3C2)), 0x3A3);  // final sigma
    EXPECT_EQ(towlower(WCHAR(0x130)), u'i');
    EXPECT_EQ(towupper(WCHAR(0x131)), u'I');
}

}  // namespace
