// The artwork generator: the same description always gives the same bytes, the files it
// writes are well-formed icons that decode to what it rendered, and a faulty description
// is refused with its line number and leaves no file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/icon.h"
#include "tools/artgen/artwork.h"

// Tests the generator along two paths: as a separate process that turns a description file into an
// icon file, and in-process through artgen::Parse and artgen::Render. The process tests judge the
// exit status and the bytes left on disk. The in-process rendering then serves as the expected
// picture for what the tool wrote. The fixture makes a scratch folder before a test and removes it
// afterwards, so whatever a test writes belongs there.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the generator as the build does (no shell), returns its exit status.
int RunArtgen(const fs::path& description, const fs::path& output) {
    // argv holds pointers into these strings, so they have to be named locals that live until the
    // spawn returns.
    std::string tool = WANDERPAD_ARTGEN, in = description.string(), out = output.string();
    std::vector<char*> argv = {tool.data(), in.data(), out.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A tool ended by a signal has no exit status and gives -1. The tests expect exactly 0 or 1,
    // so a crash can't pass for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ArtgenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("artgen-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

const fs::path kSource = WANDERPAD_SOURCE_DIR;

TEST_F(ArtgenTest, TheProgramIconIsTheSameByteForByteOnEveryRun) {
    fs::path description = kSource / "res" / "TarnbitTray.ico.art";
    ASSERT_EQ(RunArtgen(description, folder_ / "a.ico"), 0);
    ASSERT_EQ(RunArtgen(description, folder_ / "b.ico"), 0);
    auto a = ReadAll(folder_ / "a.ico"), b = ReadAll(folder_ / "b.ico");
    // ReadAll gives an empty vector for a file it can't open, so without this check two unreadable
    // files would compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_FALSE(fs::exists(folder_ / "a.ico.partial"));
}

TEST_F(ArtgenTest, TheBuildsArtworkIsWhatTheGeneratorWritesNow) {
    ASSERT_EQ(RunArtgen(kSource / "tests" / "fixtures" / "resfix.ico.art", folder_ / "resfix.ico"), 0);
    // Fails when the build's copy is older than the generator or the description it came from.
    EXPECT_EQ(ReadAll(folder_ / "resfix.ico"), ReadAll(fs::path(WANDERPAD_ARTWORK_DIR) / "resfix.ico"));
}

TEST_F(ArtgenTest, AnIconHoldsEverySizeAt24BitsAndDecodesToWhatWasRendered) {
    fs::path description = kSource / "res" / "TarnbitTray.ico.art";
    ASSERT_EQ(RunArtgen(description, folder_ / "t.ico"), 0);
    auto ico = ReadAll(folder_ / "t.ico");
    // A 6-byte header and three 16-byte entries make 54 bytes. The readers below index the vector
    // directly, so this has to be fatal.
    ASSERT_GE(ico.size(), 6u + 3 * 16);
    // The format is little-endian: the bytes 03 00 read as 3.
    auto u16 = [&](size_t at) { return ico[at] | ico[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);  // an icon
    // Fatal because the loop below reads exactly three entries.
    ASSERT_EQ(u16(4), 3);

    std::ifstream in(description);
    std::stringstream text;
    text << in.rdbuf();
    artgen::Description d;
    std::string error;
    ASSERT_TRUE(artgen::Parse(text.str(), &d, &error)) << error;
    const int sizes[] = {16, 32, 64};
    for (int i = 0; i < 3; ++i) {
        // The entries start at 6, 22 and 38. In each, width and height are the first two bytes,
        // the bit count is at 6, the data size at 8 and the data offset at 12.
        size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], sizes[i]);
        EXPECT_EQ(ico[entry + 1], sizes[i]);
        EXPECT_EQ(u16(entry + 6), 24);  // bits per pixel
        uint32_t bytes = u32(entry + 8), offset = u32(entry + 12);
        // The decoder gets a raw pointer and a length, so the range has to lie inside the file
        // first.
        ASSERT_LE(offset + bytes, ico.size());
        std::string why;
        auto icon = ce::DecodeIconImage(ico.data() + offset, bytes, &why);
        ASSERT_TRUE(icon) << why;
        EXPECT_EQ(icon->Width(), sizes[i]);
        EXPECT_EQ(icon->Pixels(), artgen::Render(d, sizes[i], sizes[i]).pixels);
    }
}

TEST_F(ArtgenTest, AFaultyDescriptionIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"size 16 16\nrect 0 0 10 #FFFFFF\n", "line 2"},
        {"size 0 16\n", "line 1"},
        {"size 5000 5000\n", "line 1"},
        {"size 16 16\nrect 10 10 5 5 #FFFFFF\n", "line 2: the box"},
        {"size 16 16\n\n# comment\nellipse 0 0 10 10 #GG0000\n", "line 4"},
        {"size 16 16\nblob 1 2\n", "unknown word 'blob'"},
        {"# nothing but a comment\nrect 0 0 10 10 #000000\n", "no size"},
        {"size 16 16\njpeg rgb 0\n", "line 2: expected: jpeg"},
        {"size 16 16\njpeg cmyk 90\n", "line 2: expected: jpeg"},
        {"size 16 16\njpeg rgb\n", "line 2: expected: jpeg"},
    };
    for (const auto& c : cases) {
        artgen::Description d;
        std::string error;
        EXPECT_FALSE(artgen::Parse(c.text, &d, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    fs::path bad = folder_ / "bad.art";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool reads it.
    std::ofstream(bad) << "size 16 16\nrect 0 0\n";
    EXPECT_EQ(RunArtgen(bad, folder_ / "bad.ico"), 1);
    EXPECT_FALSE(fs::exists(folder_ / "bad.ico"));
}

TEST_F(ArtgenTest, ColoursAndCommentsShareTheHashSign) {
    artgen::Description d;
    std::string error;
    ASSERT_TRUE(artgen::Parse("size 4 4  # one size\nbackground #102030 # dark\nrect 0 0 500 500 #FF0000\n",
                              &d, &error))
        << error;
    // A box edge at 500 reaches half way across the image, so at 4 pixels the rectangle covers
    // columns and rows 0 and 1, and 2 and 3 keep the background. Pixels are alpha, red, green,
    // blue from the top byte down, with alpha FF for a plain colour.
    artgen::Image image = artgen::Render(d, 4, 4);
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(image.At(2, 2), 0xFF102030u);
    EXPECT_EQ(image.At(3, 0), 0xFF102030u);
}

}  // namespace
