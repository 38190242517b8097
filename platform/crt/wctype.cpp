// Character classes and case mapping of the device's runtime.
#include <cstdint>

#include "ce/crt.h"

namespace {

constexpr uint16_t kLetter = 0x0100;  // the letter bit that _ALPHA includes besides the case bits

// Latin Extended-A letters come in upper/lower pairs; in each run the upper-case letter sits
// at the run's first parity.
struct PairRun {
    char16_t first;
    char16_t last;
};
// The gaps hold units that do not pair with a neighbour: 0x0130, 0x0131, 0x0138, 0x0149 and
// 0x0178. A run must start on an upper-case letter, since IsPairUpper counts from there.
constexpr PairRun kPairRuns[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
};

const PairRun* FindRun(char16_t c) {
    for (const PairRun& run : kPairRuns) {
        if (c >= run.first && c <= run.last) return &run;
    }
    return nullptr;
}

bool IsPairUpper(const PairRun& run, char16_t c) {
    // In the run from 0x0139, 0x0139 itself is upper (0) and 0x013A lower (1), although the first
    // code is odd.
    return (c - run.first) % 2 == 0;
}

char16_t ToLower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, sitting among the letters without a case; ToUpper leaves
    // out the division sign 0xF7 likewise.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x0178) return 0x00FF;
    // This mapping is one-way: ToUpper turns u'i' into u'I', not back into 0x0130.
    if (c == 0x0130) return u'i';
    if (const PairRun* run = FindRun(c)) return IsPairUpper(*run, c) ? c + 1 : c;
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 32;  // Greek
    if (c == 0x0386) return 0x03AC;
    // The accented Greek capitals lie at other distances from their small letters: 0x0388 + 37 is
    // 0x03AD, and 0x038E + 63 is 0x03CD.
    if (c >= 0x0388 && c <= 0x038A) return c + 37;
    if (c == 0x038C) return 0x03CC;
    if (c == 0x038E || c == 0x038F) return c + 63;
    if (c >= 0x0410 && c <= 0x042F) return c + 32;  // Cyrillic
    if (c >= 0x0400 && c <= 0x040F) return c + 80;
    return c;
}

char16_t ToUpper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // Subtracting 32 would land on 0xDF, another lower-case letter, so this one is mapped by
    // itself.
    if (c == 0x00FF) return 0x0178;
    if (c == 0x0131) return u'I';
    if (const PairRun* run = FindRun(c)) return IsPairUpper(*run, c) ? c : c - 1;
    // Final sigma less 32 would be the unassigned 0x03A2. Both small sigmas give 0x03A3, which
    // lowers to 0x03C3 only.
    if (c >= 0x03B1 && c <= 0x03C9) return c == 0x03C2 ? 0x03A3 : c - 32;  // final sigma
    if (c == 0x03AC) return 0x0386;
    if (c >= 0x03AD && c <= 0x03AF) return c - 37;
    if (c == 0x03CC) return 0x038C;
    if (c == 0x03CD || c == 0x03CE) return c - 63;
    if (c >= 0x0430 && c <= 0x044F) return c - 32;
    if (c >= 0x0450 && c <= 0x045F) return c - 80;
    return c;
}

// Lower-case letters that have no single upper-case form.
bool IsCaselessLower(char16_t c) {
    return c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF || c == 0x0138 || c == 0x0149 || c == 0x017F ||
           c == 0x0390 || c == 0x03B0;
}

bool IsLetter(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // Between 0x80 and 0xBF only 0xAA, 0xB5 and 0xBA pass as letters.
    if (c < 0x100) return c >= 0xC0 ? (c != 0xD7 && c != 0xF7) : IsCaselessLower(c);
    return (c <= 0x024F) ||  // Latin Extended-A and -B
           (c >= 0x0386 && c <= 0x03CE && c != 0x0387 && c != 0x038B && c != 0x038D && c != 0x03A2) ||
           (c >= 0x0400 && c <= 0x0481) ||  // Cyrillic
           (c >= 0x3041 && c <= 0x30FF) ||  // kana
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
           (c >= 0xAC00 && c <= 0xD7A3);    // Hangul syllables
}

// Space separators: blank as well as space.
bool IsSpaceSeparator(char16_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsPunctuation(char16_t c) {
    if (c < 0x80) return c > 0x20 && c < 0x7F;  // letters and digits are sorted out before
    if (c < 0x100) return c >= 0xA1;            // Latin-1 signs, × and ÷
    return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) ||
           c == 0x2122 || (c >= 0x3001 && c <= 0x3003);
}

// The order of tests matters: digits and letters must be gone before IsPunctuation, which accepts
// the whole printable ASCII range, and tab and line breaks must precede the general control test
// to gain _SPACE. Units that match nothing, surrogates among them, get 0.
uint16_t ClassOf(char16_t c) {
    if (c >= u'0' && c <= u'9') return _DIGIT | _HEX;
    if (IsLetter(c)) {
        // Case bits come from the mappings: u'A' gets letter, _UPPER and _HEX, while an ideograph,
        // which maps to itself, gets the letter bit alone.
        uint16_t bits = kLetter;
        if (ToLower(c) != c) bits |= _UPPER;
        if (ToUpper(c) != c || IsCaselessLower(c)) bits |= _LOWER;
        if ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) bits |= _HEX;
        return bits;
    }
    if (c == u'\t') return _SPACE | _BLANK | _CONTROL;
    if (c >= 0x0A && c <= 0x0D) return _SPACE | _CONTROL;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return _CONTROL;
    if (IsSpaceSeparator(c)) return _SPACE | _BLANK;
    if (c == 0x2028 || c == 0x2029) return _SPACE;  // line and paragraph separators
    if (IsPunctuation(c)) return _PUNCT;
    return 0;
}

}  // namespace

int iswctype(WCHAR c, wctype_t type) {
    // Yields the matching class bits, so a hit is non-zero but not necessarily 1.
    return static_cast<int>(ClassOf(c) & type);
}

WCHAR towlower(WCHAR c) {
    return ToLower(c);
}
WCHAR towupper(WCHAR c) {
    return ToUpper(c);
}

int iswalpha(WCHAR c) {
    return iswctype(c, _ALPHA);
}
int iswupper(WCHAR c) {
    return iswctype(c, _UPPER);
}
int iswlower(WCHAR c) {
    return iswctype(c, _LOWER);
}
int iswdigit(WCHAR c) {
    return iswctype(c, _DIGIT);
}
int iswxdigit(WCHAR c) {
    return iswctype(c, _HEX);
}
int iswspace(WCHAR c) {
    return iswctype(c, _SPACE);
}
int iswpunct(WCHAR c) {
    return iswctype(c, _PUNCT);
}
int iswcntrl(WCHAR c) {
    return iswctype(c, _CONTROL);
}
int iswalnum(WCHAR c) {
    return iswctype(c, _ALPHA | _DIGIT);
}
int iswprint(WCHAR c) {
    // _BLANK lets in the space characters but also tab, a control character, which is taken out
    // again.
    return iswctype(c, _ALPHA | _DIGIT | _PUNCT | _BLANK) && c != u'\t';
}
int iswgraph(WCHAR c) {
    return iswctype(c, _ALPHA | _DIGIT | _PUNCT);
}
