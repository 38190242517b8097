// The device's wide character classes (<ctype.h>, <wctype.h>, <wchar.h>) on WCHAR.
#pragma once

// Reached from the standard headers, beside the host's own declarations: this part needs only
// the device's 16-bit character, not the rest of the API. See platform/include/wchar.h.

// The C++ library names the host's functions in std first (see platform/include/wchar.h).
#include <cwctype>

typedef char16_t WCHAR;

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
