// Image lists: a strip cut into images, the mask from a transparent colour or a mask bitmap,
// drawing through the mask or onto the list's background, and the lists a process holds.
#include <vector>

#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::ControlsTest;

constexpr uint32_t kGreen = 0x00FF00;  // pixels are 0x00RRGGBB in a 32-bit bitmap's bits
// None of these equals kGreen, so masking by green clears the corner squares and leaves the rest
// of each image. The four entries are also the bound for the index in Strip.
const uint32_t kColours[] = {0xC00000, 0x0000C0, 0x808000, 0x008080};

// `count` images of 22 × 22 side by side (and `extra` columns more), image i in kColours[i]
// with a green 4 × 4 square in its top-left corner.
HBITMAP Strip(int count, int extra = 0) {
    // The caller owns the returned bitmap and has to delete it; adding it to a list does not pass
    // it on.
    int width = 22 * count + extra;
    std::vector<uint32_t> bits(static_cast<size_t>(width) * 22);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < width; ++x) {
            // Extra columns after a fourth image would index past the table: with 4 images and 21
            // columns more, x reaches 108 and 108 / 22 is 4. The limit of 3 gives them the last
            // colour.
            int image = std::min(x / 22, 3);
            bool corner = x % 22 < 4 && y < 4;
            bits[static_cast<size_t>(y) * width + x] = corner ? kGreen : kColours[image];
        }
    // CreateBitmap copies the pixels, so the vector may go out of scope on return.
    return CreateBitmap(width, 22, 1, 32, bits.data());
}

// A memory context on a 40 × 40 bitmap filled with white.
class Canvas {
public:
    // Gives each drawing a fresh white ground, so a pixel still white was not painted, or was
    // painted white. The bitmap is made compatible with the screen and not with dc_, because a new
    // memory context holds a monochrome bitmap and would pass that format on.
    Canvas() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 40, 40);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 40, 40};
        FillRect(dc_, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        // A bitmap cannot be deleted while it is selected into a context, so the original one goes
        // back first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_{};
    HBITMAP bitmap_{};
    HGDIOBJ old_{};
};

// Turns a bitmap pixel into what GetPixel returns. The byte orders are opposite: 0xC00000 is red
// in the bits, and the matching COLORREF is 0x0000C0.
COLORREF Ref(uint32_t rgb) {
    return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

class ImageListTest : public ControlsTest {
protected:
    // Counts the lists held by the process that calls it. Tests compare it with an earlier
    // reading, not with a fixed number.
    static size_t Lists() { return ce::probe::LiveObjectsOf(GetCurrentProcessId()).imageLists; }
};

TEST_F(ImageListTest, AStripIsCutIntoAsManyWholeImagesAsItsWidthHolds) {
    struct Row {
        int images, extra;
        int expectedIndex, expectedCount;
    };
    // Only whole images count: 3 images and 4 columns make 70 pixels, which give 3 with 4 left
    // over. A strip of 21 is narrower than one image, so the add fails with -1. The last row, 109
    // pixels, gives 4 although the list was made with room for 3.
    const Row rows[] = {{3, 0, 0, 3}, {3, 4, 0, 3}, {1, 0, 0, 1}, {0, 21, -1, 0}, {4, 21, 0, 4}};
    for (const Row& r : rows) {
        HIMAGELIST list = ImageList_Create(22, 22, ILC_COLOR | ILC_MASK, 3, 0);
        ASSERT_TRUE(list);
        HBITMAP strip = Strip(r.images, r.extra);
        EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), r.expectedIndex) << r.images << "+" << r.extra;
        EXPECT_EQ(ImageList_GetImageCount(list), r.expectedCount);
        DeleteObject(strip);
        ImageList_Destroy(list);
    }
}

// Growth only sizes each enlargement: a list made with room for three and no growth still
// takes more, each add appending after what is there.
TEST_F(ImageListTest, AddingBeyondTheInitialRoomAppends) {
    HIMAGELIST list = ImageList_Create(22, 22, ILC_MASK, 3, 0);
    HBITMAP strip = Strip(3);
    // An add returns the index of the first image it appended, so three strips of three give 0, 3
    // and 6. The last add passes no mask, which a list made with ILC_MASK accepts too.
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 3);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 6);
    EXPECT_EQ(ImageList_GetImageCount(list), 9);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 22);
    EXPECT_EQ(cy, 22);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, TheTransparentColourShowsWhatLiesBeneath) {
    HIMAGELIST list = ImageList_Create(22, 22, ILC_COLOR | ILC_MASK, 3, 0);
    HBITMAP strip = Strip(3);
    ASSERT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 0);
    // The list copied the strip: the bitmap may go at once.
    DeleteObject(strip);
    EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);
    struct Row {
        UINT style;
        COLORREF background;  // the list's
        COLORREF corner;      // what the green corner shows
    };
    // Clear pixels let the canvas through when the list has no background colour. With one,
    // ILD_NORMAL paints them in that colour, while ILD_TRANSPARENT ignores it and still shows the
    // white beneath.
    const Row rows[] = {
        {ILD_NORMAL, CLR_NONE, RGB(255, 255, 255)},
        {ILD_TRANSPARENT, CLR_NONE, RGB(255, 255, 255)},
        {ILD_NORMAL, RGB(255, 0, 255), RGB(255, 0, 255)},
        {ILD_TRANSPARENT, RGB(255, 0, 255), RGB(255, 255, 255)},
    };
    for (const Row& r : rows) {
        ImageList_SetBkColor(list, r.background);
        for (int i = 0; i < 3; ++i) {
            Canvas canvas;
            // Drawn at (5, 5), the image covers 5 to 26 in both directions and its green square 5
            // to 8. The points below sit on both sides of these edges, so a shift by one pixel
            // would be noticed.
            ASSERT_TRUE(ImageList_Draw(list, i, canvas.dc(), 5, 5, r.style));
            EXPECT_EQ(canvas.At(5, 5), r.corner) << "style " << r.style << " image " << i;
            EXPECT_EQ(canvas.At(8, 8), r.corner);
            EXPECT_EQ(canvas.At(9, 5), Ref(kColours[i]));  // just right of the corner
            EXPECT_EQ(canvas.At(26, 26), Ref(kColours[i]));  // the image's last pixel
            EXPECT_EQ(canvas.At(27, 27), RGB(255, 255, 255));  // beyond it
            EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
        }
    }
    // A selected image is half the system highlight colour; its clear pixels stay clear.
    ImageList_SetBkColor(list, CLR_NONE);
    Canvas selected;
    ASSERT_TRUE(ImageList_Draw(list, 0, selected.dc(), 0, 0, ILD_SELECTED));
    // The expected value is worked out from the current system colour. Each channel is the mean of
    // the two, rounded down: 0xC0 of red over a highlight without red would give 0x60.
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF own = Ref(kColours[0]);
    EXPECT_EQ(selected.At(10, 10), RGB((GetRValue(own) + GetRValue(highlight)) / 2,
                                       (GetGValue(own) + GetGValue(highlight)) / 2,
                                       (GetBValue(own) + GetBValue(highlight)) / 2));
    EXPECT_EQ(selected.At(1, 1), RGB(255, 255, 255));
    Canvas mask;
    ASSERT_TRUE(ImageList_Draw(list, 1, mask.dc(), 0, 0, ILD_MASK));
    EXPECT_EQ(mask.At(0, 0), RGB(255, 255, 255));  // clear
    EXPECT_EQ(mask.At(10, 10), RGB(0, 0, 0));      // shown
    Canvas none;
    // Three images have the indexes 0 to 2. Both calls just outside that range must fail and leave
    // the shared canvas white.
    EXPECT_FALSE(ImageList_Draw(list, 3, none.dc(), 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(list, -1, none.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(none.At(10, 10), RGB(255, 255, 255));
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, AMaskBitmapMarksTheClearPixelsInWhite) {
    HIMAGELIST list = ImageList_Create(22, 22, ILC_MASK, 1, 1);
    HBITMAP strip = Strip(1);
    // One-bit rows of 22 pixels padded to 32 bits: the left half of every row is clear.
    std::vector<uint8_t> bits(4 * 22, 0);
    for (int y = 0; y < 22; ++y) {
        // The leftmost pixel is the highest bit of the first byte. 0xFF covers columns 0 to 7 and
        // the top three bits of 0xE0 cover 8 to 10.
        bits[static_cast<size_t>(y) * 4] = 0xFF;
        bits[static_cast<size_t>(y) * 4 + 1] = 0xE0;  // 11 pixels
    }
    HBITMAP mask = CreateBitmap(22, 22, 1, 1, bits.data());
    ASSERT_EQ(ImageList_Add(list, strip, mask), 0);
    Canvas canvas;
    ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    // Column 10 is the last clear one and column 11 the first shown, so this pair pins the edge of
    // the mask and its polarity.
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(11, 10), Ref(kColours[0]));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));  // the strip's green corner lies in the clear half
    DeleteObject(mask);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, AListWithoutAMaskDrawsEveryPixel) {
    // Made without ILC_MASK, so the list has nowhere to record clear pixels. That is why the green
    // corner is painted even with ILD_TRANSPARENT.
    HIMAGELIST list = ImageList_Create(22, 22, ILC_COLOR16, 3, 0);
    HBITMAP strip = Strip(3);
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    Canvas canvas;
    ASSERT_TRUE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(10, 10), Ref(kColours[2]));
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, RemovingAnImageMovesTheLaterOnesDown) {
    HIMAGELIST list = ImageList_Create(22, 22, ILC_MASK, 3, 0);
    HBITMAP strip = Strip(3);
    ImageList_AddMasked(list, strip, RGB(0, 255, 0));
    // With the middle image gone, the third moves from index 2 to 1 and is recognised there by its
    // colour. Index 2 is then past the end, so removing it fails, while -1 empties the whole list.
    EXPECT_TRUE(ImageList_Remove(list, 1));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Canvas canvas;
    ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(canvas.At(10, 10), Ref(kColours[2]));
    EXPECT_FALSE(ImageList_Remove(list, 2));
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, BadArgumentsAreRefused) {
    EXPECT_FALSE(ImageList_Create(0, 22, ILC_MASK, 3, 0));
    EXPECT_FALSE(ImageList_Create(22, -1, ILC_MASK, 3, 0));
    HIMAGELIST list = ImageList_Create(22, 22, ILC_MASK, 3, 0);
    // Neither a handle value that belongs to no bitmap nor a null one may add anything, and the
    // count of 0 shows that no half-made entry stays behind.
    EXPECT_EQ(ImageList_Add(list, HBITMAP(0x12340u), nullptr), -1);
    EXPECT_EQ(ImageList_AddMasked(list, nullptr, RGB(0, 255, 0)), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed handle must be recognised as dead: destroying it again fails, its count is 0 and
    // adding to it gives -1.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    HBITMAP strip = Strip(3);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), -1);  // a destroyed list
    DeleteObject(strip);
}

TEST_F(ImageListTest, AProcessCountsItsListsUntilItDestroysThemOrEnds) {
    // The starting count is taken first, so lists held before the test do not matter.
    size_t before = Lists();
    HIMAGELIST one = ImageList_Create(22, 22, ILC_MASK, 3, 0);
    HIMAGELIST two = ImageList_Create(16, 16, ILC_COLOR, 1, 4);
    EXPECT_EQ(Lists(), before + 2);
    ImageList_Destroy(one);
    EXPECT_EQ(Lists(), before + 1);
    ImageList_Destroy(two);
    EXPECT_EQ(Lists(), before);

    // Makes the next creation fail. The count must then be unchanged, which shows that the failed
    // attempt left no list registered.
    device().Faults().FailNext("imagelist.create");
    EXPECT_FALSE(ImageList_Create(22, 22, ILC_MASK, 3, 0));
    EXPECT_EQ(Lists(), before);

    // Static so that the program's function, a lambda without captures, can write to it. It
    // carries the count out of a process that has ended by the time the test looks.
    static size_t heldThere;
    heldThere = 0;
    RegisterProgram(u"\\Windows\\lister.exe", [](const std::u16string&) -> int {
        ImageList_Create(22, 22, ILC_MASK, 3, 0);
        ImageList_Create(22, 22, ILC_MASK, 3, 0);
        // Runs inside the started program, so the process id is that program's own and the count
        // is exactly its two lists.
        heldThere = ce::probe::LiveObjectsOf(GetCurrentProcessId()).imageLists;
        return 0;  // ends without destroying them
    });
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\lister.exe");
    ASSERT_NE(pid, 0u);
    // The count for the pid is read only after the exit, since it is the end of the process that
    // must release the lists. The test's own count must not have moved either.
    EXPECT_EQ(ce::probe::WaitForExit(pid, 1000), 0);
    EXPECT_EQ(heldThere, 2u);
    EXPECT_EQ(ce::probe::LiveObjectsOf(pid).imageLists, 0u);
    EXPECT_EQ(Lists(), before);
}

}  // namespace
