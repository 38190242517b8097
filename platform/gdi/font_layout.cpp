/*
 * Turns text into lines of characters with pixel positions. LayOutText decodes the text into code
 * points, splits them into paragraphs at line breaks, has Wrap cut each paragraph into lines that
 * Placer positions, and shortens overlong lines last, when their widths are known. LayOutRun skips
 * all of that and places one line directly. Positions start at 0 on every line, and each character
 * carries the number of UTF-16 units it stands for.
 */
#include "platform/gdi/font_layout.h"

#include <algorithm>

namespace ce {

namespace {

// `units` leaves out a '&' that was removed as a mark, so the counts can add up to less than the
// text's length.
struct Unit {
    char32_t codePoint;
    int units;
    bool underline;
};

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Code points with their '&' marks; a lone unpaired surrogate stands for itself.
std::vector<Unit> Decode(std::u16string_view text, bool prefixes) {
    std::vector<Unit> out;
    out.reserve(text.size());
    // Set while a '&' waits for its character. "A&&B&C&" gives A, &, B and an underlined C: the
    // second '&' finds the mark set and is kept, the last one finds no character.
    bool mark = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (prefixes && c == u'&' && !mark) {
            mark = true;  // "&&" becomes '&' below; a final '&' draws nothing
            continue;
        }
        Unit u{c, 1, mark && c != u'&'};
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u.codePoint = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            u.units = 2;
            ++i;
        }
        out.push_back(u);
        mark = false;
    }
    return out;
}

// Wrap measures and Place positions through the same Advance, both from x = 0 at the line's start,
// so a line comes out at the width it was measured with, tabs included.
class Placer {
public:
    Placer(const LayoutOptions& o, FontRasterizer& font)
        : font_(font),
          tabs_(o.expandTabs),
          tabWidth_(std::max(1, o.tabChars) * font.Metrics().aveCharWidth) {}

    // The advance of a character whose pen is at `x`.
    int Advance(char32_t c, int x) {
        // A tab always moves on: with stops every 48 pixels, a pen at 50 advances 46 to 96, and a
        // pen already on 48 advances a full 48.
        if (tabs_ && c == U'\t') return (x / tabWidth_ + 1) * tabWidth_ - x;
        return font_.Advance(c);
    }

    TextLine Place(const std::vector<Unit>& units, size_t from, size_t to) {
        TextLine line;
        int x = 0;
        for (size_t i = from; i < to; ++i) {
            const Unit& u = units[i];
            int w = Advance(u.codePoint, x);
            if (u.underline) line.underlined.push_back(line.chars.size());
            line.chars.push_back(PlacedChar{u.codePoint, x, w, !(tabs_ && u.codePoint == U'\t'), u.units});
            x += w;
        }
        line.width = x;
        return line;
    }

private:
    FontRasterizer& font_;
    bool tabs_;
    int tabWidth_;
};

// Greedy wrapping: a line ends before the character that would cross `maxWidth`, at the start
// of the last run of spaces when there is one (the spaces go with the break), else right there.
// Every line keeps at least one character, so a narrow rectangle still makes progress.
void Wrap(const std::vector<Unit>& p, const LayoutOptions& o, Placer& placer, std::vector<TextLine>& out) {
    size_t n = p.size();
    // An empty paragraph still yields a line, which keeps blank lines in the result.
    if (n == 0) {
        out.push_back({});
        return;
    }
    size_t start = 0;
    while (start < n) {
        int x = 0;
        size_t i = start, spaceRun = SIZE_MAX;
        bool overflow = false;
        for (; i < n; ++i) {
            bool space = p[i].codePoint == U' ';
            int w = placer.Advance(p[i].codePoint, x);
            // A space never overflows, so spaces may run past `maxWidth`. With 10-pixel characters
            // and a limit of 45, "ab  cd" overflows at 'c' (40 + 10) and breaks into "ab" and
            // "cd".
            if (o.wordBreak && !space && i > start && x + w > o.maxWidth) {
                overflow = true;
                break;
            }
            // Marks the first space of a run, so the line ends without trailing spaces. Spaces
            // that open the line are not marked, as breaking there would leave it empty.
            if (space && i > start && p[i - 1].codePoint != U' ') spaceRun = i;
            x += w;
        }
        if (!overflow) {
            out.push_back(placer.Place(p, start, n));
            return;
        }
        size_t end = spaceRun != SIZE_MAX ? spaceRun : i;
        out.push_back(placer.Place(p, start, end));
        start = end;
        while (spaceRun != SIZE_MAX && start < n && p[start].codePoint == U' ') ++start;
    }
}

void EndWithEllipsis(TextLine& line, int maxWidth, FontRasterizer& font) {
    if (line.width <= maxWidth) return;
    int dot = font.Advance(U'.');
    // Six 10-pixel characters, 4-pixel dots and a limit of 50: characters go until 30 + 12 fits,
    // and the line ends at 42. When nothing fits, the three dots remain, even if they are wider
    // than the limit.
    while (!line.chars.empty() && line.chars.back().x + line.chars.back().advance + 3 * dot > maxWidth)
        line.chars.pop_back();
    int x = line.chars.empty() ? 0 : line.chars.back().x + line.chars.back().advance;
    // The dots count 0 units because they come from no source text.
    for (int k = 0; k < 3; ++k, x += dot) line.chars.push_back(PlacedChar{U'.', x, dot, true, 0});
    line.width = x;
    // The last three places are the dots now, so this drops the marks of removed characters.
    std::erase_if(line.underlined, [&](size_t i) { return i + 3 >= line.chars.size(); });
}

}  // namespace

std::vector<TextLine> LayOutText(std::u16string_view text, const LayoutOptions& o, FontRasterizer& font) {
    std::vector<Unit> units = Decode(text, o.prefixes);
    Placer placer(o, font);
    LayoutOptions wrap = o;
    // A single line is never wrapped, whatever the caller asked for.
    wrap.wordBreak = o.wordBreak && !o.singleLine;
    std::vector<TextLine> lines;
    std::vector<Unit> paragraph;
    // Runs one step past the last unit to flush the final paragraph. Empty text thus gives one
    // empty line, "a\n" one line and "a\n\n" two.
    for (size_t i = 0; i <= units.size(); ++i) {
        bool end = i == units.size();
        char32_t c = end ? 0 : units[i].codePoint;
        bool lineBreak = !o.singleLine && (c == U'\r' || c == U'\n');
        if (!end && !lineBreak) {
            paragraph.push_back(units[i]);
            continue;
        }
        // A break that ends the text opens no further line.
        if (end && !lines.empty() && paragraph.empty()) break;
        Wrap(paragraph, wrap, placer, lines);
        paragraph.clear();
        // CR LF is one break; LF CR would be two.
        if (c == U'\r' && i + 1 < units.size() && units[i + 1].codePoint == U'\n') ++i;
    }
    if (o.endEllipsis)
        for (TextLine& line : lines) EndWithEllipsis(line, o.maxWidth, font);
    return lines;
}

TextLine LayOutRun(std::u16string_view text, const int* dx, FontRasterizer& font) {
    TextLine line;
    int x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        PlacedChar pc;
        pc.codePoint = text[i];
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            pc.codePoint = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            pc.units = 2;
        }
        pc.x = x;
        // `dx` needs an entry for every UTF-16 unit of the text, since it is indexed by unit and
        // not by character.
        pc.advance = dx ? dx[i] + (pc.units == 2 ? dx[i + 1] : 0) : font.Advance(pc.codePoint);
        // Steps over the low half of a pair, which is already part of this character.
        i += pc.units - 1;
        x += pc.advance;
        line.chars.push_back(pc);
    }
    line.width = x;
    return line;
}

}  // namespace ce
