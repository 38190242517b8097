// The device's wide string functions (<string.h>, <wchar.h>) on WCHAR, 16-bit code units.
#pragma once

// Reached from the standard headers, beside the host's own declarations: this part needs only
// the device's 16-bit character, not the rest of the API. See platform/include/wchar.h.

// The C++ library names the host's functions in std first (see platform/include/wchar.h).
#define CE_CRT_ORDER_ONLY
#include <cwchar>
#undef CE_CRT_ORDER_ONLY

typedef char16_t WCHAR;

// --- Strings ----------------------------------------------------------------------------

size_t wcslen(const WCHAR* s);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
// Copies at most count units; pads the rest of dst with zeros, leaves it unterminated
// when src has count units or more.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
// Appends at most count units of src and always terminates dst.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count);

// Comparisons order by unsigned code unit; the case-insensitive ones compare the
// lower-case forms (towlower), so "_" sorts before "a".
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// Searching for the terminator (c == 0) finds it.
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
// An empty needle finds the start of the haystack.
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle);
WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle);
const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set);
size_t wcsspn(const WCHAR* s, const WCHAR* set);
size_t wcscspn(const WCHAR* s, const WCHAR* set);

// Case conversion in place; return s.
WCHAR* _wcslwr(WCHAR* s);
WCHAR* _wcsupr(WCHAR* s);
