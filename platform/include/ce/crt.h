// The device's wide C runtime: string functions, character classes and the printf family,
// all on WCHAR (16-bit code units). The host's C library declares the same names on its own
// 32-bit wchar_t; these are C++ overloads on char16_t and live beside them, so a file that
// includes <cwchar> or <wctype.h> as well as this header still calls these for WCHAR text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cwchar>
#include <cwctype>

#include "ce/base.h"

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

// Numbers. The device's long is 32 bits: results are clamped to its range (errno = ERANGE
// on overflow). Base 0 reads a 0x prefix as hexadecimal and a leading 0 as octal; base 16
// accepts an optional 0x. end (may be null) receives the first unread unit, or s when no
// digit was read.
long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);

// --- Character classes ------------------------------------------------------------------

// Class bits as the device's runtime defines them; iswctype(c, mask) is non-zero when c has
// any class in mask. Letters also carry 0x0100, so _ALPHA matches letters without case too.
#define _UPPER 0x1
#define _LOWER 0x2
#define _DIGIT 0x4
#define _SPACE 0x8
#define _PUNCT 0x10
#define _CONTROL 0x20
#define _BLANK 0x40
#define _HEX 0x80
#define _ALPHA (0x0100 | _UPPER | _LOWER)

// Case mapping and classes cover ASCII, Latin-1, Latin Extended-A, basic Greek and
// Cyrillic; other letters (CJK, kana, Hangul, Latin Extended-B) are letters without case.
// The int overloads take a char or an int argument without ambiguity against the host's
// wint_t functions.
int iswctype(WCHAR c, wctype_t type);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);
int iswalpha(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
int iswdigit(WCHAR c);
int iswxdigit(WCHAR c);
int iswspace(WCHAR c);
int iswpunct(WCHAR c);
int iswcntrl(WCHAR c);
int iswalnum(WCHAR c);
int iswprint(WCHAR c);
int iswgraph(WCHAR c);

inline int iswctype(int c, wctype_t type) {
    return iswctype(static_cast<WCHAR>(c), type);
}
inline int towlower(int c) {
    return towlower(static_cast<WCHAR>(c));
}
inline int towupper(int c) {
    return towupper(static_cast<WCHAR>(c));
}
inline int iswalpha(int c) {
    return iswalpha(static_cast<WCHAR>(c));
}
inline int iswupper(int c) {
    return iswupper(static_cast<WCHAR>(c));
}
inline int iswlower(int c) {
    return iswlower(static_cast<WCHAR>(c));
}
inline int iswdigit(int c) {
    return iswdigit(static_cast<WCHAR>(c));
}
inline int iswxdigit(int c) {
    return iswxdigit(static_cast<WCHAR>(c));
}
inline int iswspace(int c) {
    return iswspace(static_cast<WCHAR>(c));
}
inline int iswpunct(int c) {
    return iswpunct(static_cast<WCHAR>(c));
}
inline int iswcntrl(int c) {
    return iswcntrl(static_cast<WCHAR>(c));
}
inline int iswalnum(int c) {
    return iswalnum(static_cast<WCHAR>(c));
}
inline int iswprint(int c) {
    return iswprint(static_cast<WCHAR>(c));
}
inline int iswgraph(int c) {
    return iswgraph(static_cast<WCHAR>(c));
}

// --- printf family ----------------------------------------------------------------------
//
// Conversions have the device's meaning: %s is a wide string (as are %ls and %ws), %S and
// %hs a narrow one (code page 1252); %c a WCHAR, %C and %hc a narrow char; l is 32 bits,
// ll and I64 64 bits, h 16 bits, I and z the host's size_t; %p prints at least 8 upper-case
// hex digits. A null string prints "(null)".
//
// count is the buffer's capacity in WCHARs, terminator included. The output is always
// terminated and cut to fit: count 10 holds at most 9 characters. These return the number
// of characters written (terminator excluded), or -1 when the text was cut (or count is 0,
// where nothing is written) — the device's _snwprintf convention. Unlike the device, text
// of exactly count characters is cut too, so the buffer is never left unterminated.

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);

// The device's older two-argument swprintf; the array's size is the capacity.
template <size_t N>
int swprintf(WCHAR (&buffer)[N], const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = _vsnwprintf(buffer, N, format, args);
    va_end(args);
    return written;
}

// The window manager's formatter writes at most 1024 WCHARs, terminator included, and
// returns the number of characters stored (never -1).
#define WSPRINTF_CAPACITY 1024
int wsprintfW(WCHAR* buffer, const WCHAR* format, ...);
int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args);
#ifndef wsprintf
#define wsprintf wsprintfW
#endif
#ifndef wvsprintf
#define wvsprintf wvsprintfW
#endif
