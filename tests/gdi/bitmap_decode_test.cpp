// The decoder behind LoadBitmap, fed resources byte by byte: whatever a header claims, it
// reads only inside the resource and refuses what does not fit.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A top-down 1 x 1 32-bit BI_BITFIELDS bitmap whose header claims `headerSize` bytes; the
// red mask sits at byte 40 (after the masks of a 40-byte header, or inside a larger one).
std::vector<uint8_t> BitfieldsBitmap(uint32_t headerSize) {
    size_t masksEnd = headerSize == 40 ? 52 : std::max<size_t>(headerSize, 52);
    std::vector<uint8_t> b(masksEnd + 4, 0);
    Put32(b, 0, headerSize);
    Put32(b, 4, 1);
    Put32(b, 8, static_cast<uint32_t>(-1));
    b[12] = 1;   // planes
    b[14] = 32;  // bits
    Put32(b, 16, 3);
    Put32(b, 40, 0xFF0000), Put32(b, 44, 0xFF00), Put32(b, 48, 0xFF);
    Put32(b, b.size() - 4, 0x00123456);
    return b;
}

std::shared_ptr<ce::Bitmap> Decode(const std::vector<uint8_t>& bytes, std::string* why) {
    // A copy of exactly the resource's length, so a read past it is a read outside.
    auto copy = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return ce::DecodeBitmapResource(copy.get(), bytes.size(), why);
}

TEST(BitmapDecode, ChannelMasksMustLieInsideTheHeaderOrJustAfterA40ByteOne) {
    struct Case {
        uint32_t headerSize;
        bool loads;
    };
    const Case cases[] = {{40, true}, {41, false}, {44, false}, {51, false}, {52, true}, {56, true}, {108, true}};
    for (const Case& c : cases) {
        std::string why;
        auto bitmap = Decode(BitfieldsBitmap(c.headerSize), &why);
        EXPECT_EQ(bitmap != nullptr, c.loads) << "header of " << c.headerSize << " bytes: " << why;
        if (bitmap) {
            EXPECT_EQ(bitmap->At(0, 0), 0x123456u) << c.headerSize;
        }
    }
}

TEST(BitmapDecode, AShortHeaderWithBitfieldsIsRefusedWithoutReadingPastTheResource) {
    // 41 bytes: a 41-byte header claiming BI_BITFIELDS, whose masks would lie at bytes 40-52.
    const std::string hex = "2900000001000000fdffffff0000200003000000f0000300002a2a2a2a2a2a2a2a2a2a2a2a2a000500";
    std::vector<uint8_t> resource;
    for (size_t i = 0; i < hex.size(); i += 2) resource.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string why;
    EXPECT_EQ(Decode(resource, &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST(BitmapDecode, FullChannelMasksSpreadWithoutOverflow) {
    std::vector<uint8_t> b = BitfieldsBitmap(40);
    Put32(b, 40, 0xFFFFFFFF), Put32(b, 44, 0), Put32(b, 48, 0);
    Put32(b, b.size() - 4, 0xFFFFFFFF);
    std::string why;
    auto bitmap = Decode(b, &why);
    ASSERT_NE(bitmap, nullptr) << why;
    EXPECT_EQ(bitmap->At(0, 0), 0xFF0000u);
}

}  // namespace
