// The wide string functions of the device's runtime.
#include <cerrno>
#include <cstdint>

#include "ce/crt.h"

size_t wcslen(const WCHAR* s) {
    const WCHAR* end = s;
    while (*end) ++end;
    return static_cast<size_t>(end - s);
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* out = dst;
    // The terminator is copied before the test ends the loop, so dst needs wcslen(src) + 1 units.
    while ((*out++ = *src++) != 0) {
    }
    return dst;
}

// Fills exactly `count` units: "ab" with count 4 stores a, b, 0, 0, but "abcd" with count 4 gets
// no terminator.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i] != 0; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

// `count` limits what is taken from src, not the size of dst; with the terminator on top, dst may
// need wcslen(dst) + count + 1 units.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count) {
    WCHAR* out = dst + wcslen(dst);
    for (size_t i = 0; i < count && src[i] != 0; ++i) *out++ = src[i];
    *out = 0;
    return dst;
}

namespace {

// Code units are unsigned, so U+00E9 sorts after 'z' and U+FFFF after everything.
int CompareUnits(WCHAR a, WCHAR b) {
    return static_cast<int>(a) - static_cast<int>(b);
}

// Differences are measured after folding, so under Lower "B" against "a" gives 0x62 - 0x61 = 1.
// The unbounded compares pass SIZE_MAX and rely on the terminator to stop.
template <class Fold>
int CompareBounded(const WCHAR* a, const WCHAR* b, size_t count, Fold fold) {
    for (size_t i = 0; i < count; ++i) {
        const WCHAR x = fold(a[i]);
        const WCHAR y = fold(b[i]);
        if (x != y) return CompareUnits(x, y);
        // x equals y here, so one test covers both strings ending; without it the loop would read
        // past them.
        if (x == 0) return 0;
    }
    return 0;
}

WCHAR Same(WCHAR c) {
    return c;
}
WCHAR Lower(WCHAR c) {
    return towlower(c);
}

}  // namespace

int wcscmp(const WCHAR* a, const WCHAR* b) {
    return CompareBounded(a, b, SIZE_MAX, Same);
}
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    return CompareBounded(a, b, count, Same);
}
int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    return CompareBounded(a, b, SIZE_MAX, Lower);
}
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    return CompareBounded(a, b, count, Lower);
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Tested before the end of the string, so searching for 0 finds the terminator.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c) {
    // The cast to const picks the other overload; without it this function would call itself
    // forever.
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle) {
    const size_t length = wcslen(needle);
    if (length == 0) return haystack;
    for (; *haystack; ++haystack) {
        // The first-unit test spares most calls. wcsncmp stops at the haystack's terminator, so a
        // needle longer than the rest is not compared past it.
        if (*haystack == *needle && wcsncmp(haystack, needle, length) == 0) return haystack;
    }
    return nullptr;
}

WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(haystack), needle));
}

size_t wcscspn(const WCHAR* s, const WCHAR* set) {
    size_t i = 0;
    while (s[i] != 0 && wcschr(set, s[i]) == nullptr) ++i;
    return i;
}

// The test for 0 in the loop is needed: wcschr(set, 0) finds the set's own terminator, which would
// carry the scan past the end of s.
size_t wcsspn(const WCHAR* s, const WCHAR* set) {
    size_t i = 0;
    while (s[i] != 0 && wcschr(set, s[i]) != nullptr) ++i;
    return i;
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set) {
    // wcscspn stops on the terminator when nothing matches, so a zero unit here means no hit.
    const WCHAR* hit = s + wcscspn(s, set);
    return *hit ? hit : nullptr;
}

WCHAR* wcspbrk(WCHAR* s, const WCHAR* set) {
    return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set));
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = towlower(*p);
    return s;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = towupper(*p);
    return s;
}

namespace {

constexpr uint64_t kLongMax = INT32_MAX;             // the device's LONG_MAX
constexpr uint64_t kLongMinMagnitude = 0x80000000u;  // -(the device's LONG_MIN)
constexpr uint64_t kUlongMax = UINT32_MAX;           // the device's ULONG_MAX

int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // Above the largest base, 36, so any other character ends the digit loop.
    return 99;
}

struct Parsed {
    uint64_t magnitude = 0;  // saturated at limit + 1
    bool negative = false;
    bool overflow = false;
};

// Reads [space][sign][prefix]digits; magnitudes beyond `limit` set overflow.
Parsed ParseInteger(const WCHAR* s, WCHAR** end, int base, uint64_t limit) {
    Parsed result;
    // Set first, so a bad base or text without digits leaves *end at the start of s, even after
    // spaces or a sign were skipped.
    if (end) *end = const_cast<WCHAR*>(s);
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return result;
    }
    const WCHAR* p = s;
    while (iswspace(*p)) ++p;
    if (*p == u'+' || *p == u'-') result.negative = *p++ == u'-';
    // A hex digit must follow the x: in base 16 "0x1F" is 31, but "0xg" is 0 with *end at the x.
    // The order of the tests keeps p[2] from being read past a terminator.
    const bool hexPrefix = p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && iswxdigit(p[2]);
    if ((base == 0 || base == 16) && hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped, as it is a digit itself: "017" gives 15, and "08" gives 0
        // with *end at the 8.
        base = *p == u'0' ? 8 : 10;
    }
    const WCHAR* digits = p;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        // Digits after an overflow are still passed over, so *end lands behind the whole number.
        // Before each multiplication the magnitude is within `limit`, so 64 bits hold the next
        // step.
        if (result.overflow) continue;
        result.magnitude = result.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (result.magnitude > limit) result.overflow = true;
    }
    if (p == digits) return Parsed{};
    if (end) *end = const_cast<WCHAR*>(p);
    return result;
}

}  // namespace

long wcstol(const WCHAR* s, WCHAR** end, int base) {
    // The negative limit is one larger; parse against it and check the sign after.
    Parsed parsed = ParseInteger(s, end, base, kLongMinMagnitude);
    // 2147483648 is within the limit given to the parser but fits only with a minus sign.
    if (!parsed.overflow && !parsed.negative && parsed.magnitude > kLongMax) parsed.overflow = true;
    if (parsed.overflow) {
        errno = ERANGE;
        return parsed.negative ? -static_cast<long>(kLongMinMagnitude) : static_cast<long>(kLongMax);
    }
    const long value = static_cast<long>(parsed.magnitude);
    return parsed.negative ? -value : value;
}

unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) {
    const Parsed parsed = ParseInteger(s, end, base, kUlongMax);
    if (parsed.overflow) {
        errno = ERANGE;
        return kUlongMax;
    }
    // As in C, a minus sign negates in the unsigned type: "-1" is ULONG_MAX.
    const uint32_t value = static_cast<uint32_t>(parsed.magnitude);
    return parsed.negative ? static_cast<uint32_t>(0u - value) : value;
}

// Text without digits gives 0, and out-of-range values are clamped by wcstol, which sets errno.
int _wtoi(const WCHAR* s) {
    return static_cast<int>(wcstol(s, nullptr, 10));
}

long _wtol(const WCHAR* s) {
    return wcstol(s, nullptr, 10);
}
