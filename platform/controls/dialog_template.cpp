/*
 * Turns the bytes of a dialog template into a DialogTemplate record, or into nothing when they end
 * too early. ParseDialogTemplate looks at the first two words to tell the two header layouts
 * apart, starts again at byte 0 and then takes header, names, font and controls strictly in order
 * from one TemplateReader. The reader's position is the only guide, so a field whose value is not
 * wanted must still be read, or everything after it shifts. ControlClassOf is separate and turns a
 * parsed name into a window class name.
 */
#include "platform/controls/dialog_template.h"

#include <cstring>

#include <windows.h>

namespace ce {

namespace {

// Reads little-endian fields in order; once past the end, every read fails.
class TemplateReader {
public:
    // The bytes are only viewed, not copied, so they must outlive the reader.
    explicit TemplateReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Putting the word together from single bytes works at any address: 0x34 0x12 gives 0x1234. On
    // failure neither the output nor the position changes.
    bool Word(uint16_t* out) {
        if (!Has(2)) return false;
        *out = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Dword(uint32_t* out) {
        uint16_t lo = 0, hi = 0;
        if (!Word(&lo) || !Word(&hi)) return false;
        *out = lo | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    // Coordinates are signed: 0xFFFF is read as -1, not 65535.
    bool Short(int* out) {
        uint16_t w = 0;
        if (!Word(&w)) return false;
        *out = static_cast<int16_t>(w);
        return true;
    }
    bool Byte(uint8_t* out) {
        if (!Has(1)) return false;
        *out = bytes_[at_++];
        return true;
    }
    // Text without its closing zero word fails, and the output then holds what was read so far.
    bool Text(std::u16string* out) {
        out->clear();
        for (;;) {
            uint16_t c = 0;
            if (!Word(&c)) return false;
            if (c == 0) return true;
            out->push_back(static_cast<char16_t>(c));
        }
    }
    // The first word decides the form: 0 is an empty name, 0xFFFF announces an ordinal in the next
    // word, and anything else is already the first character of a text. So 0xFFFF 0x0080 gives
    // ordinal 0x80.
    bool Name(TemplateName* out) {
        *out = {};
        uint16_t first = 0;
        if (!Word(&first)) return false;
        if (first == 0) return true;
        if (first == 0xFFFF) return Word(&out->ordinal);
        out->text.push_back(static_cast<char16_t>(first));
        std::u16string rest;
        if (!Text(&rest)) return false;
        out->text += rest;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>* out) {
        if (!Has(n)) return false;
        out->assign(bytes_.begin() + static_cast<ptrdiff_t>(at_), bytes_.begin() + static_cast<ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    // Items start on 4-byte boundaries from the start of the template.
    bool AlignDword() {
        // Rounds up to a multiple of four: 18 becomes 20, and 20 stays.
        size_t next = (at_ + 3) & ~size_t(3);
        if (next > bytes_.size()) return false;
        at_ = next;
        return true;
    }

private:
    bool Has(size_t n) const { return at_ + n <= bytes_.size(); }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// The two layouts differ in three ways: the extended one starts with a help id, puts the extended
// style before the style, and has a 32-bit control id instead of a 16-bit one.
bool ReadItem(TemplateReader& r, bool extended, DialogItemTemplate* item) {
    if (!r.AlignDword()) return false;
    if (extended) {
        uint32_t helpId = 0;
        if (!r.Dword(&helpId) || !r.Dword(&item->exStyle) || !r.Dword(&item->style)) return false;
    } else if (!r.Dword(&item->style) || !r.Dword(&item->exStyle)) {
        return false;
    }
    if (!r.Short(&item->x) || !r.Short(&item->y) || !r.Short(&item->cx) || !r.Short(&item->cy)) return false;
    if (extended) {
        if (!r.Dword(&item->id)) return false;
    } else {
        uint16_t id = 0;
        if (!r.Word(&id)) return false;
        item->id = id;
    }
    if (!r.Name(&item->className) || !r.Name(&item->title)) return false;
    uint16_t extra = 0;
    // A count of zero leaves creationData empty, and the control is then created with a null
    // parameter.
    if (!r.Word(&extra)) return false;
    return r.Bytes(extra, &item->creationData);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes) {
    TemplateReader r(bytes);
    DialogTemplate t;
    uint16_t version = 0, signature = 0;
    if (!r.Word(&version) || !r.Word(&signature)) return std::nullopt;
    t.extended = version == 1 && signature == 0xFFFF;
    // The two words just examined are also the start of the style in the plain layout, so reading
    // begins afresh.
    r = TemplateReader(bytes);
    if (t.extended) {
        uint32_t skip = 0, helpId = 0;
        if (!r.Dword(&skip) || !r.Dword(&helpId) || !r.Dword(&t.exStyle) || !r.Dword(&t.style)) return std::nullopt;
    } else if (!r.Dword(&t.style) || !r.Dword(&t.exStyle)) {
        return std::nullopt;
    }
    uint16_t count = 0;
    if (!r.Word(&count) || !r.Short(&t.x) || !r.Short(&t.y) || !r.Short(&t.cx) || !r.Short(&t.cy))
        return std::nullopt;
    // Negative positions are allowed, but a negative size is not.
    if (t.cx < 0 || t.cy < 0) return std::nullopt;
    if (!r.Name(&t.menu) || !r.Name(&t.className) || !r.Text(&t.title)) return std::nullopt;
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        uint16_t points = 0;
        if (!r.Word(&points)) return std::nullopt;
        t.pointSize = points;
        // The plain layout has no weight or italic field. The weight then stays 0, which
        // DialogFontRequest takes as normal.
        if (t.extended) {
            uint16_t weight = 0;
            uint8_t italic = 0, charset = 0;
            if (!r.Word(&weight) || !r.Byte(&italic) || !r.Byte(&charset)) return std::nullopt;
            t.weight = weight;
            t.italic = italic != 0;
        }
        if (!r.Text(&t.face)) return std::nullopt;
    }
    // The count is a 16-bit field, so at most 65535 records are made before the items themselves
    // prove to be there.
    t.items.resize(count);
    for (DialogItemTemplate& item : t.items)
        if (!ReadItem(r, t.extended, &item)) return std::nullopt;
    return t;
}

std::u16string ControlClassOf(const TemplateName& name) {
    if (!name.ordinal) return name.text;
    switch (name.ordinal) {
        case 0x80:
            return u"Button";
        case 0x81:
            return u"Edit";
        case 0x82:
            return u"Static";
        case 0x83:
            return u"ListBox";
        case 0x84:
            return u"ScrollBar";
        case 0x85:
            return u"ComboBox";
        default:
            return {};
    }
}

}  // namespace ce
