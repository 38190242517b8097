// Module resources as a foreign library could carry them. The first byte picks the reader: the
// whole .res table (then every bitmap, icon, icon group and string block in it), or one reader
// on the rest.
// Every reader stays inside the bytes it is given and refuses what does not fit.
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/resources.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint16_t kBitmap = 2, kIcon = 3, kString = 6, kGroupIcon = 14;

void DecodeBitmap(const uint8_t* data, size_t size) {
    std::string why;
    auto bitmap = ce::DecodeBitmapResource(data, size, &why);
    fuzz::Require(bitmap || !why.empty(), "a refused bitmap says why");
    if (bitmap) fuzz::Require(bitmap->Width() > 0 && bitmap->Height() > 0, "a bitmap has pixels");
}

void DecodeIcon(const uint8_t* data, size_t size) {
    std::string why;
    auto icon = ce::DecodeIconImage(data, size, &why);
    fuzz::Require(icon || !why.empty(), "a refused icon image says why");
}

void DecodeGroup(const uint8_t* data, size_t size) {
    std::vector<ce::IconGroupEntry> entries;
    if (ce::ParseIconGroup(data, size, &entries)) {
        fuzz::Require(!entries.empty(), "a group has images");
        for (int want : {16, 32, 64}) fuzz::Require(ce::PickIcon(entries, want) != nullptr, "a group picks one");
    } else {
        fuzz::Require(entries.empty(), "a refused group lists nothing");
    }
}

void DecodeStrings(const uint8_t* data, size_t size) {
    for (unsigned i = 0; i < 16; ++i) {
        const char16_t* text = nullptr;
        uint16_t length = 0;
        if (!ce::FindStringInBlock(data, size, i, &text, &length)) break;
        const auto* start = reinterpret_cast<const uint8_t*>(text);
        fuzz::Require(start >= data && start + length * size_t{2} <= data + size, "a string lies inside its block");
        volatile uint8_t sum = 0;
        for (size_t b = 0; b < length * size_t{2}; ++b) sum = sum + start[b];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    // The rest in a block of its own, so that a read past it is a read outside.
    std::vector<uint8_t> rest(data + 1, data + size);
    const uint8_t* bytes = rest.empty() ? nullptr : rest.data();
    switch (selector % 5) {
        case 0:
            DecodeBitmap(bytes, rest.size());
            break;
        case 1:
            DecodeIcon(bytes, rest.size());
            break;
        case 2:
            DecodeGroup(bytes, rest.size());
            break;
        case 4:
            DecodeStrings(bytes, rest.size());
            break;
        default: {
            ce::ResourceTable table;
            std::string error;
            if (!table.Parse(bytes, rest.size(), &error)) {
                fuzz::Require(!error.empty() && table.Count() == 0, "a refused table says why and holds nothing");
                break;
            }
            for (size_t i = 0; i < table.Count(); ++i) {
                const ce::ResourceEntry& e = table.At(i);
                fuzz::Require(e.data >= bytes && e.data + e.size <= bytes + rest.size(), "entries lie inside the .res");
                if (e.type.isString) continue;
                std::vector<uint8_t> own(e.data, e.data + e.size);
                const uint8_t* p = own.empty() ? nullptr : own.data();
                if (e.type.ordinal == kBitmap) DecodeBitmap(p, own.size());
                if (e.type.ordinal == kIcon) DecodeIcon(p, own.size());
                if (e.type.ordinal == kGroupIcon) DecodeGroup(p, own.size());
                if (e.type.ordinal == kString) DecodeStrings(p, own.size());
                uint32_t missing = 0;
                fuzz::Require(table.Find(e.type, e.name, &missing) >= 0, "every entry is found by its names");
            }
            break;
        }
    }
    return 0;
}
