// Drawing objects: bitmaps made, loaded and described, what contexts select and hand back,
// and what may be deleted when.
#include "tests/gdi/gdi_fixture.h"
#include "tests/support/last_error.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kGreen;
using gdi_test::kRed;
using gdi_test::kWhite;

// Checks the handle rules of drawing objects: how they are created, what SelectObject hands back,
// and when deleting or releasing is refused. The tests work largely in memory contexts and read
// the outcome through GetPixel, GetObjectW and the last error. One rule shapes their order: a
// selected bitmap or brush cannot be deleted, so a test selects the earlier object back, or
// deletes the context, before it deletes its own. Handles carry a `value`, which lets a test pass
// one kind of handle where another is expected. The bitmap loading tests add a resource module to
// the same setup.
BITMAP Describe(HGDIOBJ bitmap) {
    BITMAP b{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(b), &b), static_cast<int>(sizeof(b)));
    return b;
}

class ObjectsTest : public GdiTest {};

TEST_F(ObjectsTest, AMemoryContextStartsWithAOneByOneMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    HBITMAP b = CreateCompatibleBitmap(GetDC(nullptr), 3, 2);
    HGDIOBJ first = SelectObject(dc, b);
    ASSERT_TRUE(first);
    BITMAP d = Describe(first);
    EXPECT_EQ(d.bmWidth, 1);
    EXPECT_EQ(d.bmHeight, 1);
    EXPECT_EQ(d.bmBitsPixel, 1);
    BITMAP c = Describe(b);
    EXPECT_EQ(c.bmWidth, 3);
    EXPECT_EQ(c.bmHeight, 2);
    EXPECT_EQ(c.bmBitsPixel, 16);  // the screen's depth
    EXPECT_EQ(c.bmBits, nullptr);
    // With no buffer GetObjectW returns the size it needs, while a buffer of 4 bytes is too short
    // for a BITMAP and yields 0.
    EXPECT_EQ(GetObjectW(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(b, 4, &d), 0);
    // Selecting the first one back hands out the new one.
    EXPECT_EQ(SelectObject(dc, first), HGDIOBJ(b));
    // A context with its first bitmap makes monochrome bitmaps: colours turn black or white.
    HBITMAP mono = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_EQ(Describe(mono).bmBitsPixel, 1);
    SelectObject(dc, mono);
    // SetPixel returns the colour that was really stored, which makes the one-bit conversion
    // visible: red comes back black and the light RGB(200, 220, 200) comes back white.
    EXPECT_EQ(SetPixel(dc, 0, 0, kRed), kBlack);
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(200, 220, 200)), kWhite);
    SelectObject(dc, first);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteObject(b));
}

TEST_F(ObjectsTest, ABitmapSelectedSomewhereIsNeitherDeletedNorSelectedTwice) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
    HGDIOBJ firstA = SelectObject(a, bitmap);
    EXPECT_FALSE(SelectObject(b, bitmap));  // one context at a time
    EXPECT_FALSE(DeleteObject(bitmap));
    BITMAP d{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(d), &d), static_cast<int>(sizeof(d)));  // still there
    EXPECT_EQ(SelectObject(a, bitmap), HGDIOBJ(bitmap));                        // again into its own
    SelectObject(a, firstA);
    EXPECT_TRUE(SelectObject(b, bitmap));
    // `bitmap` is still selected in `b` here, so the first delete below succeeds because the
    // context has gone. The second finds a handle that names nothing.
    EXPECT_TRUE(DeleteDC(b));  // deleting the context lets the bitmap go
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    // Brushes too stay while selected.
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(a, red);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(SelectObject(a, oldBrush), HGDIOBJ(red));
    EXPECT_TRUE(DeleteObject(red));
    // Bitmaps go into memory contexts only.
    HDC screen = GetDC(nullptr);
    HBITMAP other = CreateCompatibleBitmap(screen, 2, 2);
    // `other` was made for the screen, so it is the kind of context that is refused, not the
    // bitmap's depth.
    EXPECT_FALSE(SelectObject(screen, other));
    EXPECT_FALSE(SelectObject(a, HGDIOBJ(0x7770u)));
    EXPECT_FALSE(DeleteDC(screen));  // a context from GetDC goes back with ReleaseDC
    EXPECT_EQ(ReleaseDC(nullptr, a), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    DeleteObject(other);
    DeleteDC(a);
}

// What each refusal to delete or release says, and that a refused object stays usable.
TEST_F(ObjectsTest, RefusedDeletionsSayWhyAndLeaveTheObject) {
    HDC memory = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP selected = CreateCompatibleBitmap(memory, 2, 2);
    HGDIOBJ first = SelectObject(memory, selected);
    HBRUSH brush = CreateSolidBrush(kRed);
    HWND window = MakeAt(0, 0, 50, 50);
    HDC windowDc = GetDC(window);
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;  // 0: no error is set (ReleaseDC)
    };
    // The calls capture the handles by reference and do not run until the loop below. Several wrap
    // the `value` of a valid handle as the wrong kind, so the callee has to check the kind and not
    // just whether the handle exists.
    const Case cases[] = {
        {"a selected bitmap", [&] { return DeleteObject(selected); }, ERROR_INVALID_PARAMETER},
        {"a context as an object", [&] { return DeleteObject(HGDIOBJ(memory.value)); }, ERROR_INVALID_HANDLE},
        {"no object", [&] { return DeleteObject(HGDIOBJ(0x7770u)); }, ERROR_INVALID_HANDLE},
        {"a screen context", [&] { return DeleteDC(screen); }, ERROR_INVALID_HANDLE},
        {"a brush as a context", [&] { return DeleteDC(HDC(brush.value)); }, ERROR_INVALID_HANDLE},
        {"a memory context released", [&] { return ReleaseDC(nullptr, memory); }, 0},
        {"another window's context", [&] { return ReleaseDC(HWND(0x7770u), windowDc); }, 0},
        {"a brush released", [&] { return ReleaseDC(nullptr, HDC(brush.value)); }, 0},
    };
    for (const Case& c : cases) {
        // Clearing the last error ties the value read afterwards to this call. In the ReleaseDC
        // cases a remaining 0 shows that the refusal set nothing.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Everything refused is still there and works.
    EXPECT_EQ(SelectObject(memory, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_NE(GetPixel(screen, 0, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(window, windowDc), 1);
    EXPECT_EQ(SelectObject(memory, first), HGDIOBJ(selected));
    EXPECT_TRUE(DeleteObject(selected));
    // `brush` is still selected in `memory`, so the context is deleted first; the other way round
    // DeleteObject would refuse the brush.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    DestroyWindow(window);
}

// Where a context is asked for, any other handle is refused as no handle at all, and the
// object it names stays as it was.
TEST_F(ObjectsTest, CallsThatTakeAContextRefuseEveryOtherHandle) {
    HBRUSH brush = CreateSolidBrush(kRed);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(gone));
    struct Case {
        const char* what;
        HDC dc;
    };
    const Case cases[] = {
        {"a brush", HDC(brush.value)},
        {"a bitmap", HDC(bitmap.value)},
        {"a deleted context", gone},
        {"no handle", HDC(0x7770u)},
    };
    // Four handles go through four calls each, which makes 16 refusals with ERROR_INVALID_HANDLE.
    // SelectObject is tried with a stock brush and with a real bitmap: the object is valid both
    // times, so the context must be what fails.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CreateCompatibleDC(c.dc)) << c.what;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE) << c.what;
        SetLastError(0);
        EXPECT_FALSE(CreateCompatibleBitmap(c.dc, 2, 2)) << c.what;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE) << c.what;
        SetLastError(0);
        EXPECT_FALSE(SelectObject(c.dc, GetStockObject(BLACK_BRUSH))) << c.what;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE) << c.what;
        SetLastError(0);
        EXPECT_FALSE(SelectObject(c.dc, bitmap)) << c.what;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE) << c.what;
    }
    HDC memory = CreateCompatibleDC(screen);
    ASSERT_TRUE(memory);
    HGDIOBJ first = SelectObject(memory, bitmap);  // nothing above selected it anywhere
    EXPECT_TRUE(first);
    EXPECT_EQ(SelectObject(memory, brush), GetStockObject(WHITE_BRUSH));
    SelectObject(memory, first);
    SelectObject(memory, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// A new context starts with the white brush, the black pen and the 1 x 1 bitmap even after
// a program closed those handles by mistake: the device keeps them for its contexts.
TEST_F(ObjectsTest, ANewContextDrawsWithItsFirstObjectsWhateverHandlesWereClosed) {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ one = SelectObject(memory, GetStockObject(WHITE_BRUSH));  // hands back the 1 x 1 bitmap
    ASSERT_TRUE(one);
    ASSERT_TRUE(DeleteDC(memory));
    CloseHandle(GetStockObject(WHITE_BRUSH));
    CloseHandle(GetStockObject(BLACK_PEN));
    CloseHandle(one);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    // Created after the CloseHandle calls, so it has to get its first objects without those
    // handles.
    memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetPixel(memory, 0, 0), kWhite);  // the 1 x 1 bitmap is white
    HGDIOBJ first = SelectObject(memory, bitmap);
    ASSERT_TRUE(first);
    // The pen outlines columns and rows 0 and 3 of the 4 x 4 area and the brush fills 1 to 2, so
    // reading (0, 0) and (1, 1) tests one of each.
    EXPECT_TRUE(Rectangle(memory, 0, 0, 4, 4));
    EXPECT_EQ(GetPixel(memory, 0, 0), kBlack);  // the pen's border
    EXPECT_EQ(GetPixel(memory, 1, 1), kWhite);  // the brush's inside
    SelectObject(memory, first);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
}

// What a context holds stays as it was when the handles naming it are closed, and new
// objects made afterwards take nothing from it.
TEST_F(ObjectsTest, ASelectedObjectOutlivesItsClosedHandle) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ first = SelectObject(memory, bitmap);
    ASSERT_TRUE(first);
    HGDIOBJ gray = GetStockObject(GRAY_BRUSH);
    EXPECT_EQ(SelectObject(memory, gray), GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(memory, 0, 0, 4, 4));
    ASSERT_TRUE(CloseHandle(gray));
    ASSERT_TRUE(CloseHandle(bitmap));
    // New objects are made between closing and drawing because they might take over what the
    // closed handles named. If `red` replaced the context's brush, pixel (2, 2) would come out red
    // below.
    HBRUSH red = CreateSolidBrush(kRed);
    HBITMAP other = CreateCompatibleBitmap(screen, 4, 4);
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(128, 128, 128));  // drawn before the handles closed
    // The right and bottom edges are excluded, so the outline runs over 1 to 3 and leaves a single
    // inside pixel, (2, 2). Pixel (1, 1), gray until now, turns black.
    ASSERT_TRUE(Rectangle(memory, 1, 1, 4, 4));
    EXPECT_EQ(GetPixel(memory, 1, 1), kBlack);
    EXPECT_EQ(GetPixel(memory, 2, 2), RGB(128, 128, 128));  // drawn after
    // The context hands the closed values back; they name nothing any more.
    EXPECT_EQ(SelectObject(memory, first), HGDIOBJ(bitmap.value));
    EXPECT_EQ(SelectObject(memory, GetStockObject(WHITE_BRUSH)), gray);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(ObjectsTest, StockObjectsStayWhateverIsDeleted) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_TRUE(white);
    // Deleting a stock object reports success yet changes nothing, so the handle and its colour
    // are checked again afterwards. The system colour brush further down follows the same rule.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(white, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, kWhite);
    ASSERT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(GetStockObject(BLACK_PEN), sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
    EXPECT_EQ(lp.lopnColor, kBlack);
    EXPECT_TRUE(GetStockObject(SYSTEM_FONT));
    EXPECT_FALSE(GetStockObject(99));
    HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), window);
    EXPECT_TRUE(DeleteObject(window));
    ASSERT_EQ(GetObjectW(window, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 2, kBlue);
    ASSERT_EQ(GetObjectW(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, kBlue);
    EXPECT_FALSE(CreatePen(42, 1, kBlue));
    DeleteObject(pen);
}

TEST_F(ObjectsTest, TheBitmapFaultFailsCreationOnce) {
    HDC screen = GetDC(nullptr);
    // One failed creation uses the fault up, so the same call succeeds right after. It is armed
    // again to show that CreateBitmap is subject to it too.
    device().Faults().FailNext("gdi.bitmap");
    EXPECT_FALSE(CreateCompatibleBitmap(screen, 10, 16));
    EXPECT_LAST_ERROR(ERROR_NOT_ENOUGH_MEMORY);
    HBITMAP b = CreateCompatibleBitmap(screen, 10, 16);
    EXPECT_TRUE(b);
    device().Faults().FailNext("gdi.bitmap");
    EXPECT_FALSE(CreateBitmap(2, 2, 1, 24, nullptr));
    // Sizes no bitmap can have.
    EXPECT_FALSE(CreateCompatibleBitmap(screen, 0, 16));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    // This asks for 10,000,000,000 pixels. Both sides are positive, so it is not an invalid
    // parameter like the 0 above; it fails for want of memory.
    EXPECT_FALSE(CreateCompatibleBitmap(screen, 100000, 100000));
    EXPECT_LAST_ERROR(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(CreateCompatibleBitmap(HDC(0x5550u), 4, 4));
    DeleteObject(b);
    ReleaseDC(nullptr, screen);
}

TEST_F(ObjectsTest, CreateBitmapReadsWordAlignedRows) {
    // 24 bits, 1 x 2: each 3-byte row is padded to 4.
    const uint8_t rgb[] = {0x33, 0x22, 0x11, 0, 0xCC, 0xBB, 0xAA, 0};
    // 16 bits 5-6-5: pure red, pure green.
    const uint16_t wide[] = {0xF800, 0x07E0};
    // 1 bit, 3 x 1: set, clear, set.
    const uint8_t mono[] = {0xA0, 0};
    // `want` lists the pixels row by row from the top. At 24 bits a pixel's bytes run blue, green,
    // red, so 0x33, 0x22, 0x11 reads back as RGB(0x11, 0x22, 0x33), and the padding byte must be
    // skipped to find the second row. At 1 bit the highest bit is the leftmost pixel: 0xA0 is 1010
    // 0000, which gives white, black, white.
    struct Case {
        int w, h;
        UINT bits;
        const void* data;
        std::vector<COLORREF> want;
    } cases[] = {
        {1, 2, 24, rgb, {RGB(0x11, 0x22, 0x33), RGB(0xAA, 0xBB, 0xCC)}},
        {2, 1, 16, wide, {kRed, kGreen}},
        {3, 1, 1, mono, {kWhite, kBlack, kWhite}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        HBITMAP b = CreateBitmap(c.w, c.h, 1, c.bits, c.data);
        ASSERT_TRUE(b) << c.bits;
        HGDIOBJ old = SelectObject(dc, b);
        for (int i = 0; i < c.w * c.h; ++i)
            EXPECT_EQ(GetPixel(dc, i % c.w, i / c.w), c.want[i]) << c.bits << " " << i;
        SelectObject(dc, old);
        DeleteObject(b);
    }
    // 7 is not a depth a bitmap can have, and two planes are refused even at the valid depth of
    // 24.
    EXPECT_FALSE(CreateBitmap(2, 2, 1, 7, nullptr));
    EXPECT_FALSE(CreateBitmap(2, 2, 2, 24, nullptr));
    DeleteDC(dc);
}

class LoadBitmapTest : public ObjectsTest {
protected:
    // The order matters: the base setup boots the device, the module is then installed on it, and
    // after that LoadLibraryW can find it. `module` is where LoadBitmapW looks up its resources.
    void SetUp() override {
        ObjectsTest::SetUp();
        InstallModule("gdifix.dll", u"\\Windows\\gdifix.dll");
        module = LoadLibraryW(TEXT("gdifix.dll"));
        ASSERT_TRUE(module);
    }
    HMODULE module{};
};

struct BitmapCase {
    int id;
    int width, height;
    std::vector<COLORREF> pixels;  // top row first
};

// Case 103 also shows the row order: its second row is the first one reversed, so loading it
// upside down would put blue at (0, 0) where red is expected. Case 101 has two equal rows and
// could not tell.
TEST_F(LoadBitmapTest, EveryLayoutTheDeviceReadsLoadsItsPixels) {
    const BitmapCase cases[] = {
        {101, 4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}},
        {102,
         2,
         2,
         {RGB(0x11, 0x22, 0x33), RGB(0x44, 0x55, 0x66), RGB(0x77, 0x88, 0x99), RGB(0xAA, 0xBB, 0xCC)}},
        {103, 3, 2, {kRed, kGreen, kBlue, kBlue, kGreen, kRed}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const BitmapCase& c : cases) {
        HBITMAP b = LoadBitmapW(module, MAKEINTRESOURCE(c.id));
        ASSERT_TRUE(b) << c.id;
        BITMAP d{};
        GetObjectW(b, sizeof(d), &d);
        EXPECT_EQ(d.bmWidth, c.width) << c.id;
        EXPECT_EQ(d.bmHeight, c.height) << c.id;
        HGDIOBJ old = SelectObject(dc, b);
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(GetPixel(dc, i % c.width, i / c.width), c.pixels[i]) << c.id << " pixel " << i;
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(b));
    }
    DeleteDC(dc);
}

TEST_F(LoadBitmapTest, MissingAndUnreadableBitmapsFail) {
    // A bitmap that is there but cannot be read must give exactly ERROR_INVALID_DATA, while for
    // the missing id 999 a nonzero error is enough.
    EXPECT_FALSE(LoadBitmapW(module, MAKEINTRESOURCE(104)));  // run-length encoded
    EXPECT_LAST_ERROR(ERROR_INVALID_DATA);
    EXPECT_FALSE(LoadBitmapW(module, MAKEINTRESOURCE(999)));
    EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
