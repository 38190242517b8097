// The .res parser on blobs built here: what a well-formed file holds, and every kind of
// malformed one refused with a reason instead of being read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/resources.h"

namespace {

using ce::ResourceId;
using ce::ResourceTable;

// Writes .res entries as a resource compiler does.
class ResWriter {
public:
    // Its header takes 32 bytes: 8 for the two sizes, 4 for each ordinal and 16 for the fixed
    // fields. The first real entry therefore starts at offset 32.
    ResWriter() { Entry(ResourceId::Ordinal(0), ResourceId::Ordinal(0), {}, 0); }  // the empty entry

    // Builds the header on its own, because its size is known only once the ids are written and
    // padded, and then appends it and the data to the file.
    void Entry(const ResourceId& type, const ResourceId& name, const std::vector<uint8_t>& data,
               uint16_t language = 0x409) {
        std::vector<uint8_t> header;
        // The size without padding: three bytes of data are recorded as 3 although they take up 4.
        Put32(header, static_cast<uint32_t>(data.size()));
        Put32(header, 0);  // header size, filled in below
        PutId(header, type);
        PutId(header, name);
        while (header.size() % 4) header.push_back(0);
        // The fixed fields start on a multiple of four, which the padding above ensures. With type
        // 10 and the name "NAME", 8 + 4 + 10 = 22 bytes are padded to 24, and the 16 that follow
        // make a header of 40.
        Put32(header, 0);         // DataVersion
        Put16(header, 0x1030);    // MemoryFlags
        Put16(header, language);  // LanguageId
        Put32(header, 0);         // Version
        Put32(header, 0);         // Characteristics
        uint32_t size = static_cast<uint32_t>(header.size());
        // Written low byte first over the placeholder at offset 4. The value covers the whole
        // header, including the two size fields and the padding.
        for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(size >> (8 * i));
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (bytes.size() % 4) bytes.push_back(0);
    }

    // Public so that the tests can cut and patch the finished file.
    std::vector<uint8_t> bytes;

private:
    static void Put16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Low half first, and Put16 puts the low byte first, so the result is little-endian.
    static void Put32(std::vector<uint8_t>& out, uint32_t v) {
        Put16(out, static_cast<uint16_t>(v));
        Put16(out, static_cast<uint16_t>(v >> 16));
    }
    // A first word of 0xFFFF marks an ordinal: 10 becomes FF FF 0A 00. A string is written as its
    // UTF-16 units and a closing zero.
    static void PutId(std::vector<uint8_t>& out, const ResourceId& id) {
        if (!id.isString) {
            Put16(out, 0xFFFF);
            Put16(out, id.ordinal);
            return;
        }
        for (char16_t c : id.text) Put16(out, c);
        Put16(out, 0);
    }
};

TEST(ResourceTable, ReadsOrdinalAndStringEntriesWithTheirAlignment) {
    ResWriter w;
    w.Entry(ResourceId::Ordinal(10), ResourceId::Ordinal(7), {1, 2, 3});                // data padded to 4
    w.Entry(ResourceId::String(u"CEUX"), ResourceId::String(u"HI_RES_AWARE"), {1, 0});  // name padded
    w.Entry(ResourceId::String(u"ODD"), ResourceId::Ordinal(1), {9}, 0);
    ResourceTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(w.bytes.data(), w.bytes.size(), &error)) << error;
    ASSERT_EQ(table.Count(), 3u);  // the empty entry is not one of them

    uint32_t missing = 0;
    int i = table.Find(ResourceId::Ordinal(10), ResourceId::Ordinal(7), &missing);
    ASSERT_GE(i, 0);
    EXPECT_EQ(table.At(i).size, 3u);
    // The last real byte, just before the padding.
    EXPECT_EQ(table.At(i).data[2], 3);
    EXPECT_EQ(table.At(i).language, 0x409);
    EXPECT_EQ(table.At(i).memoryFlags, 0x1030);

    i = table.Find(ResourceId::String(u"ceux"), ResourceId::String(u"Hi_Res_Aware"), &missing);
    ASSERT_GE(i, 0);
    EXPECT_EQ(table.At(i).size, 2u);
    EXPECT_EQ(table.At(i).data[0], 1);

    // A miss is a negative index, and the reason goes to the last argument.
    EXPECT_LT(table.Find(ResourceId::String(u"CEUX"), ResourceId::Ordinal(1), &missing), 0);
    EXPECT_EQ(missing, 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND: the type exists
    EXPECT_LT(table.Find(ResourceId::Ordinal(3), ResourceId::Ordinal(1), &missing), 0);
    EXPECT_EQ(missing, 1813u);  // ERROR_RESOURCE_TYPE_NOT_FOUND
    // A string never matches an ordinal, even one that reads the same.
    EXPECT_LT(table.Find(ResourceId::String(u"10"), ResourceId::Ordinal(7), &missing), 0);
}

TEST(ResourceTable, PrefersTheNeutralLanguage) {
    ResWriter w;
    // The neutral entry comes second on purpose: a search that simply took the first match would
    // return 1.
    w.Entry(ResourceId::Ordinal(10), ResourceId::Ordinal(1), {1}, 0x407);
    w.Entry(ResourceId::Ordinal(10), ResourceId::Ordinal(1), {2}, 0);
    ResourceTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(w.bytes.data(), w.bytes.size(), &error));
    // The reason for a miss is optional, so null is accepted here.
    int i = table.Find(ResourceId::Ordinal(10), ResourceId::Ordinal(1), nullptr);
    ASSERT_GE(i, 0);
    EXPECT_EQ(table.At(i).data[0], 2);
}

TEST(ResourceId, ReadsTheFormsTheApiTakes) {
    ResourceId id;
    // An ordinal travels as a small number in place of a pointer, which is how MAKEINTRESOURCE
    // passes it.
    ASSERT_TRUE(ResourceId::FromApi(reinterpret_cast<const char16_t*>(uintptr_t{101}), &id));
    EXPECT_FALSE(id.isString);
    EXPECT_EQ(id.ordinal, 101);
    ASSERT_TRUE(ResourceId::FromApi(u"#101", &id));
    EXPECT_FALSE(id.isString);
    EXPECT_EQ(id.ordinal, 101);
    // One character that isn't a digit turns the whole text, "#" included, into a name.
    ASSERT_TRUE(ResourceId::FromApi(u"#1x", &id));
    EXPECT_TRUE(id.isString);
    // 70000 doesn't fit the 16 bits of an ordinal, whose largest value is 65535.
    ASSERT_TRUE(ResourceId::FromApi(u"#70000", &id));  // beyond an ordinal: a name
    EXPECT_TRUE(id.isString);
    EXPECT_FALSE(ResourceId::FromApi(nullptr, &id));
}

// Works on its own copy, so the good file can be reused for each case. A patch beyond the end
// grows the copy, which is how the trailing bytes are appended.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
    if (bytes.size() < at + with.size()) bytes.resize(at + with.size());
    for (size_t i = 0; i < with.size(); ++i) bytes[at + i] = with[i];
    return bytes;
}

TEST(ResourceTable, RefusesMalformedFilesWithAReason) {
    ResWriter w;
    // This entry's 40-byte header starts at 32 and its data at 72, so the file is 76 bytes long.
    w.Entry(ResourceId::Ordinal(10), ResourceId::String(u"NAME"), {1, 2, 3, 4});
    const std::vector<uint8_t> good = w.bytes;
    const size_t entry = 32;  // the second header starts after the empty entry
    struct Case {
        const char* what;
        // The patches aim at fixed places in the second header: data size at 0, header size at 4,
        // the name at 12 and its terminator at 20. A data size of 5 ends at 77, one byte past the
        // file. With 0xFFFFFFFF, a 32-bit sum of offset and size would wrap round to 71 and seem
        // to fit.
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a 32-bit .res"},
        {"16-bit file without the empty entry",
         {0xFF, 10, 0, 0xFF, 1, 0, 0x30, 0, 0, 0, 0, 0},
         "not a 32-bit .res"},
        {"header cut off", std::vector<uint8_t>(good.begin(), good.begin() + entry + 6), "cut off"},
        {"header size below the minimum", Patched(good, entry + 4, {8, 0, 0, 0}), "impossible"},
        {"header size not a multiple of four", Patched(good, entry + 4, {0x2E, 0, 0, 0}), "impossible"},
        {"header past the end", Patched(good, entry + 4, {0, 1, 0, 0}), "header runs past"},
        {"data past the end", Patched(good, entry, {5, 0, 0, 0}), "data (5 bytes)"},
        {"huge data size", Patched(good, entry, {0xFF, 0xFF, 0xFF, 0xFF}), "runs past the end"},
        // The name's terminator and everything after it in the header overwritten with text.
        {"name not terminated", Patched(good, entry + 20, std::vector<uint8_t>(20, 'A')), "not terminated"},
        {"trailing bytes", Patched(good, good.size(), {1, 2}), "cut off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceTable table;
        std::string error;
        EXPECT_FALSE(table.Parse(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused file leaves nothing behind, even when a complete entry came before the fault,
        // as with the trailing bytes.
        EXPECT_EQ(table.Count(), 0u);
    }
}

TEST(ResourceTable, EveryTruncationIsEitherAWholeFileOrRefused) {
    ResWriter w;
    w.Entry(ResourceId::String(u"CEUX"), ResourceId::String(u"HI_RES_AWARE"), {1, 0});
    // The 37 bytes need three of padding, so the cuts also fall inside padding. The entries end at
    // 32, 96 and 168.
    w.Entry(ResourceId::Ordinal(6), ResourceId::Ordinal(1), std::vector<uint8_t>(37, 0xAB));
    const size_t full = w.bytes.size();
    for (size_t n = 0; n <= full; ++n) {
        // A copy of exactly n bytes, so the sanitizer sees any read past the end.
        std::vector<uint8_t> cut(w.bytes.begin(), w.bytes.begin() + n);
        ResourceTable table;
        std::string error;
        bool ok = table.Parse(cut.data(), cut.size(), &error);
        // A shorter cut may succeed, since one at 32 or 96 ends exactly between entries. What it
        // reports must then still lie inside the cut.
        if (ok) {
            // The entries point into the parsed buffer, so that buffer has to outlive the table.
            for (size_t i = 0; i < table.Count(); ++i)
                EXPECT_LE(table.At(i).data + table.At(i).size, cut.data() + cut.size());
        } else {
            EXPECT_FALSE(error.empty());
        }
        // The whole file has to be accepted, or a parser that refused everything would pass.
        if (n == full) {
            EXPECT_TRUE(ok) << error;
        }
    }
}

}  // namespace
