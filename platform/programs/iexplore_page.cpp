/*
 * Turns the bytes of an HTML file into a title and plain text. The bytes are first decoded to
 * UTF-16; ReadPage then walks the result once, using tags to switch between body, title and
 * skipped text and to end lines, and passes characters to one of two TextSinks. The sinks fold
 * white space, so the tag loop need not track it. An unclosed tag or comment runs to the end of
 * the input.
 */
#include "platform/programs/iexplore_page.h"

#include <array>

namespace ce::iexplore {

namespace {

// One code point from UTF-8 at `at`; a byte that starts no valid sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view bytes, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || at + extra > bytes.size()) return 0xFFFD;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // at stays on the offending byte, so a character such as '<' right after a broken sequence
        // is still seen.
        if ((byte(at) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(at++) & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFD;
    return cp;
}

void Append(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        // U+1F600 becomes 0xF600, whose top ten bits give 0xD83D and low ten bits 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

std::u16string Decode(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) Append(out, NextCodePoint(bytes, at));
    return out;
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// The entity at `at` (just after '&'), or false when it is none this browser knows.
bool ReadEntity(const std::u16string& html, size_t& at, char32_t* out) {
    size_t semicolon = html.find(u';', at);
    // at is left alone on every false return, so the caller shows the '&' itself and reads on from
    // the next character.
    if (semicolon == std::u16string::npos || semicolon - at > 10 || semicolon == at) return false;
    std::u16string name = html.substr(at, semicolon - at);
    char32_t cp = 0;
    if (name[0] == u'#') {
        bool hex = name.size() > 1 && Lower(name[1]) == u'x';
        size_t digits = hex ? 2 : 1;
        if (digits >= name.size()) return false;
        for (size_t i = digits; i < name.size(); ++i) {
            char16_t c = Lower(name[i]);
            int d = c >= u'0' && c <= u'9' ? c - u'0' : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
            if (d < 0) return false;
            cp = cp * (hex ? 16 : 10) + d;
            // Checked after each digit, so cp never gets large enough for the next multiplication
            // to overflow 32 bits.
            if (cp > 0x10FFFF) return false;
        }
        if (cp == 0 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    } else {
        static constexpr std::array<std::pair<std::u16string_view, char32_t>, 7> kNamed = {{
            {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
            {u"nbsp", 0xA0}, {u"copy", 0xA9},
        }};
        bool known = false;
        for (const auto& [entity, value] : kNamed)
            if (name == entity) {
                cp = value;
                known = true;
            }
        if (!known) return false;
    }
    *out = cp;
    at = semicolon + 1;
    return true;
}

// The lower-case name of the tag that starts at `at` (just after '<'), and whether it closes.
std::u16string TagName(const std::u16string& html, size_t at, bool* closing) {
    *closing = at < html.size() && html[at] == u'/';
    if (*closing) ++at;
    std::u16string name;
    // Stops at the first other character, so "br/" reads as br and "!doctype" gives an empty name.
    // The 16-character cap is longer than any name compared against.
    while (at < html.size() && name.size() < 16 &&
           ((html[at] >= u'a' && html[at] <= u'z') || (html[at] >= u'A' && html[at] <= u'Z') ||
            (html[at] >= u'0' && html[at] <= u'9')))
        name.push_back(Lower(html[at++]));
    return name;
}

bool IsBlock(const std::u16string& tag) {
    static constexpr std::array<std::u16string_view, 14> kBlocks = {
        u"p", u"br", u"li", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"div", u"tr", u"ol", u"ul", u"title"};
    for (auto block : kBlocks)
        if (tag == block) return true;
    return false;
}

// Collects text with white space folded, one line per block.
class TextSink {
public:
    void Put(char32_t cp) {
        if (cp < 0x10000 && IsSpace(static_cast<char16_t>(cp))) {
            // The space is only noted here and written before the next other character, so a run
            // makes one space, and none starts a line or follows the last word.
            pendingSpace_ = !text_.empty() && text_.back() != u'\n';
            return;
        }
        if (pendingSpace_) text_.push_back(u' ');
        pendingSpace_ = false;
        Append(text_, cp);
    }
    void Break() {
        pendingSpace_ = false;
        // Adjacent block tags, such as a closing p and an opening h1, make one line break between
        // them, and no text starts with one.
        if (!text_.empty() && text_.back() != u'\n') text_.push_back(u'\n');
    }
    std::u16string Take() {
        while (!text_.empty() && (text_.back() == u'\n' || text_.back() == u' ')) text_.pop_back();
        return std::move(text_);
    }

private:
    std::u16string text_;
    bool pendingSpace_ = false;
};

}  // namespace

Page ReadPage(std::string_view bytes) {
    std::u16string html = Decode(bytes);
    TextSink title, body;
    enum class In { Body, Title, Skipped } in = In::Body;
    for (size_t at = 0; at < html.size();) {
        char16_t c = html[at];
        if (c == u'<') {
            if (html.compare(at, 4, u"<!--") == 0) {
                size_t end = html.find(u"-->", at + 4);
                at = end == std::u16string::npos ? html.size() : end + 3;
                continue;
            }
            bool closing = false;
            std::u16string tag = TagName(html, at + 1, &closing);
            size_t end = html.find(u'>', at + 1);
            at = end == std::u16string::npos ? html.size() : end + 1;
            if (tag == u"title") {
                in = closing ? In::Body : In::Title;
            } else if (tag == u"script" || tag == u"style") {
                in = closing ? In::Body : In::Skipped;
            } else if (in == In::Body && IsBlock(tag)) {
                body.Break();
            }
            continue;
        }
        char32_t cp = c;
        ++at;
        if (c == u'&') {
            char32_t entity = 0;
            // The decoded character goes straight to the sink, so an encoded '<' is shown as text
            // and never starts a tag.
            if (ReadEntity(html, at, &entity)) cp = entity;
        } else if (c >= 0xD800 && c < 0xDC00 && at < html.size()) {
            // Decode writes surrogates only in pairs, so the unit after a high one is its low
            // half. D83D DE00 joins back to U+1F600.
            cp = 0x10000 + ((c - 0xD800) << 10) + (html[at++] - 0xDC00);
        }
        if (in == In::Title)
            title.Put(cp);
        else if (in == In::Body)
            body.Put(cp);
    }
    return Page{title.Take(), body.Take()};
}

}  // namespace ce::iexplore
