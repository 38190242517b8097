// Fonts: creation, the faces that stand in for the device's, their metrics, selection and
// deletion, and failing clearly when the machine has no font file.
#include "platform/gdi/font.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/font_files.h"
#include "platform/kernel/device.h"
#include "tests/support/last_error.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::Canvas;
using text_test::Extent;
using text_test::Metrics;
using text_test::Request;
using text_test::Selected;
using text_test::TextTest;

TEST_F(TextTest, MetricsGrowWithTheCharacterHeight) {
    Canvas c(8, 8);
    // All zero, so the smallest font passes the comparisons with its predecessor.
    TEXTMETRICW previous{};
    for (int height : {-8, -10, -12, -16, -24, -40}) {
        SCOPED_TRACE(height);
        Selected f(c.dc(), Request(u"Tahoma", height));
        ASSERT_TRUE(f.font());
        TEXTMETRICW tm = Metrics(c.dc());
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // For -16 the cell's height less the internal leading is exactly 16, however tall the cell
        // is.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);  // a negative height is the character's
        EXPECT_GT(tm.tmHeight, previous.tmHeight);
        EXPECT_GT(tm.tmAscent, previous.tmAscent);
        // Not strictly greater, because two small sizes can round to the same average width.
        EXPECT_GE(tm.tmAveCharWidth, previous.tmAveCharWidth);
        EXPECT_EQ(Extent(c.dc(), u"Wanderpad").cy, tm.tmHeight);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        previous = tm;
    }
    EXPECT_GT(previous.tmAveCharWidth, 10);  // -40 is not left at a small size
}

TEST_F(TextTest, APositiveHeightIsTheCellAndZeroIsTheDefault) {
    Canvas c(8, 8);
    for (int cell : {10, 13, 20, 32}) {
        SCOPED_TRACE(cell);
        Selected f(c.dc(), Request(u"Tahoma", cell));
        // A positive height includes the internal leading, so the whole cell is compared here.
        // Scaling the face to whole pixels can miss the height asked for by one.
        EXPECT_NEAR(Metrics(c.dc()).tmHeight, cell, 1);
    }
    Selected f(c.dc(), Request(u"Tahoma", 0));
    // Height 0 gives a cell of 13, the same as the font a context starts with.
    EXPECT_EQ(Metrics(c.dc()).tmHeight, 13);
}

// A weight to ask for and whether it should give the bold face.
struct WeightCase {
    int weight;
    bool bold;
};

class WeightTest : public TextTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(WeightTest, FromSixHundredTheBoldFaceIsWiderAndReportsItsWeight) {
    Canvas c(8, 8);
    Selected regular(c.dc(), Request(u"Tahoma", -24, FW_NORMAL));
    TEXTMETRICW normal = Metrics(c.dc());
    // Measured now, because the next font replaces this one in the same context.
    LONG width = Extent(c.dc(), u"Wanderpad").cx;
    Selected f(c.dc(), Request(u"Tahoma", -24, GetParam().weight));
    TEXTMETRICW tm = Metrics(c.dc());
    // The metrics report the weight of the face that was picked, not the one asked for: 599 comes
    // back as FW_NORMAL and 600 as FW_BOLD.
    EXPECT_EQ(tm.tmWeight, GetParam().bold ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(tm.tmHeight, normal.tmHeight);
    if (GetParam().bold) {
        EXPECT_GT(tm.tmAveCharWidth, normal.tmAveCharWidth);
        EXPECT_GT(Extent(c.dc(), u"Wanderpad").cx, width);
    } else {
        EXPECT_EQ(Extent(c.dc(), u"Wanderpad").cx, width);
    }
}

// 599 and FW_SEMIBOLD, which is 600, stand on either side of the limit; the others cover both ends
// of the range.
INSTANTIATE_TEST_SUITE_P(Weights, WeightTest,
                         ::testing::Values(WeightCase{FW_DONTCARE, false}, WeightCase{FW_LIGHT, false},
                                           WeightCase{FW_MEDIUM, false}, WeightCase{599, false},
                                           WeightCase{FW_SEMIBOLD, true}, WeightCase{FW_BOLD, true},
                                           WeightCase{FW_HEAVY, true}));

// A fixed-pitch face gives "iiii" and "WWWW" one width; a proportional one does not.
bool FixedPitch(HDC dc) {
    return Extent(dc, u"iiii").cx == Extent(dc, u"WWWW").cx;
}

// A face name and pitch to ask for, and whether the face chosen should be fixed-pitch.
struct FaceCase {
    const char16_t* face;
    BYTE pitchAndFamily;
    bool fixed;
};

class FaceTest : public TextTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceTest, TheNameThenThePitchChoosesTheFace) {
    Canvas c(8, 8);
    LOGFONTW r = Request(GetParam().face, -12);
    r.lfPitchAndFamily = GetParam().pitchAndFamily;
    Selected f(c.dc(), r);
    ASSERT_TRUE(f.font());
    EXPECT_EQ(FixedPitch(c.dc()), GetParam().fixed);
    // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for a proportional font,
    // hence the comparison with zero.
    EXPECT_EQ((Metrics(c.dc()).tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, GetParam().fixed);
}

// Names match in upper or lower case. Pitch and family decide only when the name is empty or
// unknown, so "courier new" stays fixed even with VARIABLE_PITCH.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceTest,
    ::testing::Values(FaceCase{u"Tahoma", 0, false}, FaceCase{u"tahoma", 0, false},
                      FaceCase{u"MS Shell Dlg", 0, false}, FaceCase{u"Courier New", 0, true},
                      FaceCase{u"courier new", VARIABLE_PITCH, true}, FaceCase{u"", 0, false},
                      FaceCase{u"No Such Face", 0, false}, FaceCase{u"No Such Face", FIXED_PITCH, true},
                      FaceCase{u"", FF_MODERN, true},
                      FaceCase{u"Tahoma", FIXED_PITCH, false}));  // a known name wins over the pitch

TEST_F(TextTest, AMissingFaceDrawsExactlyAsDejaVuSans) {
    Canvas missing(120, 30), dejavu(120, 30), mono(120, 30);
    Selected a(missing.dc(), Request(u"Frutiger Handheld", -14));
    Selected b(dejavu.dc(), Request(u"DejaVu Sans", -14));
    Selected m(mono.dc(), Request(u"Courier New", -14));
    for (Canvas* c : {&missing, &dejavu, &mono}) TextOutW(c->dc(), 2, 2, u"Wanderpad", 9);
    EXPECT_FALSE(missing.InkOf().Empty());
    EXPECT_EQ(missing.Pixels(), dejavu.Pixels());
    // Shows that the comparison above can tell two faces apart.
    EXPECT_NE(missing.Pixels(), mono.Pixels());
    WCHAR face[LF_FACESIZE];
    // The name has 17 characters and the terminator makes 18. It is the name from the request,
    // although another face does the drawing.
    EXPECT_EQ(GetTextFaceW(missing.dc(), LF_FACESIZE, face), 18);  // the name asked for, terminated
    EXPECT_EQ(std::u16string(face), u"Frutiger Handheld");
    // With no buffer the call returns the size needed, terminator included.
    EXPECT_EQ(GetTextFaceW(missing.dc(), 0, nullptr), 18);
    // A buffer of 4 takes three letters and the terminator, and the result counts what was
    // written.
    EXPECT_EQ(GetTextFaceW(missing.dc(), 4, face), 4);
    EXPECT_EQ(std::u16string(face), u"Fru");
}

TEST_F(TextTest, AContextStartsWithTheSystemFont) {
    Canvas c(8, 8);
    TEXTMETRICW system = Metrics(c.dc());
    EXPECT_EQ(system.tmHeight, 13);
    WCHAR face[LF_FACESIZE];
    ASSERT_GT(GetTextFaceW(c.dc(), LF_FACESIZE, face), 0);
    EXPECT_EQ(std::u16string(face), u"Tahoma");
    LONG width = Extent(c.dc(), u"Wanderpad").cx;
    {
        // The block ends the selection of the large font, and the steps after it rely on the stock
        // font being back in the context.
        Selected big(c.dc(), Request(u"Tahoma", -30));
        EXPECT_GT(Extent(c.dc(), u"Wanderpad").cx, width);
    }
    // Selecting the stock font back returns the one it replaces.
    HFONT f = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    ASSERT_TRUE(f);
    HGDIOBJ previous = SelectObject(c.dc(), f);
    EXPECT_EQ(previous, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(Metrics(c.dc()).tmWeight, FW_BOLD);
    // The font put aside is returned again, which shows the context held exactly this handle.
    EXPECT_EQ(SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)), HGDIOBJ(f));
    // The width is the one measured at the start, so nothing of the other fonts remains in the
    // context.
    EXPECT_EQ(Extent(c.dc(), u"Wanderpad").cx, width);
    EXPECT_TRUE(DeleteObject(f));
}

TEST_F(TextTest, AFontIsNotDeletedWhileAContextHoldsIt) {
    Canvas c(8, 8);
    LOGFONTW r = Request(u"Tahoma", -12);
    HFONT f = CreateFontIndirectW(&r);
    ASSERT_TRUE(f);
    HGDIOBJ old = SelectObject(c.dc(), f);
    // The delete is refused, not put off: the font keeps working and has to be deleted again once
    // the context has let go of it.
    EXPECT_FALSE(DeleteObject(f));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Metrics(c.dc()).tmHeight - Metrics(c.dc()).tmInternalLeading, 12);  // still usable
    SelectObject(c.dc(), old);
    EXPECT_TRUE(DeleteObject(f));
    // The handle is dead after the first successful delete, so both deleting and selecting it
    // fail.
    EXPECT_FALSE(DeleteObject(f));
    EXPECT_FALSE(SelectObject(c.dc(), f));
    // Reports success but does nothing; the metrics read next still come from the stock font.
    EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));  // a stock object stays
    EXPECT_EQ(Metrics(c.dc()).tmHeight, 13);
}

TEST_F(TextTest, StylesAreReportedInTheMetrics) {
    Canvas c(8, 8);
    LOGFONTW r = Request(u"Tahoma", -12);
    r.lfItalic = 1;
    r.lfUnderline = 1;
    r.lfStrikeOut = 1;
    // A request for the default character set is answered with a real one, ANSI_CHARSET, in the
    // metrics.
    r.lfCharSet = DEFAULT_CHARSET;
    Selected f(c.dc(), r);
    TEXTMETRICW tm = Metrics(c.dc());
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    EXPECT_EQ(tm.tmStruckOut, 1);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(tm.tmBreakChar, u' ');
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
}

TEST_F(TextTest, AnAverageWidthStretchesTheFaceSideways) {
    Canvas c(8, 8);
    Selected natural(c.dc(), Request(u"Tahoma", -12));
    LONG width = Extent(c.dc(), u"Wanderpad").cx;
    LONG average = Metrics(c.dc()).tmAveCharWidth;
    LOGFONTW wide = Request(u"Tahoma", -12);
    // lfWidth asks for an average character width, so twice the natural average should make the
    // text about twice as wide at an unchanged height.
    wide.lfWidth = average * 2;
    Selected f(c.dc(), wide);
    EXPECT_NEAR(Metrics(c.dc()).tmAveCharWidth, average * 2, 1);
    EXPECT_EQ(Metrics(c.dc()).tmHeight - Metrics(c.dc()).tmInternalLeading, 12);
    // The word has nine letters, so a tolerance of 9 allows each of them one pixel of rounding.
    EXPECT_NEAR(Extent(c.dc(), u"Wanderpad").cx, width * 2, 9);  // each advance rounds on its own
}

TEST_F(TextTest, WithoutAFontFileCreationFailsAndSaysWhy) {
    // Makes the next font creation on this test's device fail, so the test does not depend on
    // which fonts the machine has.
    device().Faults().FailNext(ce::fault::kFontCreate);
    LOGFONTW r = Request(u"Tahoma", -12);
    SetLastError(0);
    EXPECT_FALSE(CreateFontIndirectW(&r));
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    HFONT next = CreateFontIndirectW(&r);  // the fault was for one call
    EXPECT_TRUE(next);
    DeleteObject(next);
    SetLastError(0);
    EXPECT_FALSE(CreateFontIndirectW(nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
}

TEST(FontFiles, AFileIsLookedForInItsFolderThenAnywhereBelowTheRoot) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders; anything left
    // under that name is removed first.
    fs::path root = fs::temp_directory_path() / ("wanderpad-fonts-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "truetype" / "dejavu");
    fs::create_directories(root / "b" / "deep");
    fs::create_directories(root / "a");
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    // The folders exist but hold no file yet, and the answer is an empty path.
    EXPECT_TRUE(ce::LocateFontFile("DejaVuSans.ttf", root / "truetype" / "dejavu", root).empty());
    // Creates the copy in "b" before the one in "a", so finding the one in "a" cannot come from
    // the order of creation.
    touch(root / "b" / "deep" / "DejaVuSans.ttf");
    touch(root / "a" / "DejaVuSans.ttf");
    // Found below the root in name order, whatever order the directory lists.
    EXPECT_EQ(ce::LocateFontFile("DejaVuSans.ttf", root / "truetype" / "dejavu", root),
              root / "a" / "DejaVuSans.ttf");
    // The file's own folder now wins, although "a" still comes before "truetype" by name.
    touch(root / "truetype" / "dejavu" / "DejaVuSans.ttf");
    EXPECT_EQ(ce::LocateFontFile("DejaVuSans.ttf", root / "truetype" / "dejavu", root),
              root / "truetype" / "dejavu" / "DejaVuSans.ttf");
    // Folders that do not exist give an empty path as well, not an exception.
    EXPECT_TRUE(ce::LocateFontFile("DejaVuSans.ttf", root / "none", root / "missing-root").empty());
    fs::remove_all(root);
}

TEST(FontFiles, AFileThatIsNoFontIsRefusedWithItsName) {
    namespace fs = std::filesystem;
    fs::path bad = fs::temp_directory_path() / ("wanderpad-notafont-" + std::to_string(::getpid()) + ".ttf");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before Open reads it.
    std::ofstream(bad) << "this is not a face";
    std::string error;
    ce::RasterRequest request;
    request.height = -12;
    EXPECT_FALSE(ce::FontRasterizer::Open(bad, request, &error));
    // The message has to name the file, so that whoever reads it knows which one to replace.
    EXPECT_NE(error.find(bad.filename().string()), std::string::npos) << error;
    // Emptied so that the text checked below must come from the second call.
    error.clear();
    EXPECT_FALSE(ce::FontRasterizer::Open(bad.string() + ".missing", request, &error));
    EXPECT_FALSE(error.empty());
    fs::remove(bad);
}

// Checks the choice on its own by file name, without drawing: the name picks the family, and a
// weight from FW_SEMIBOLD up picks its bold file.
TEST(FontFiles, WeightAndPitchPickTheFile) {
    LOGFONTW r = Request(u"Courier New", -12, FW_BOLD);
    EXPECT_EQ(ce::ChooseFontFile(r).file, "DejaVuSansMono-Bold.ttf");
    r = Request(u"Tahoma", -12, FW_SEMIBOLD);
    EXPECT_EQ(ce::ChooseFontFile(r).file, "DejaVuSans-Bold.ttf");
    r = Request(u"MS Shell Dlg", -12, FW_NORMAL);
    EXPECT_EQ(ce::ChooseFontFile(r).file, "DejaVuSans.ttf");
}

}  // namespace
