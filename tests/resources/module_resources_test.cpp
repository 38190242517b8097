// Resources of a loaded library (tests/fixtures/resfix.rc, compiled by llvm-rc and linked in
// by add_device_resources): finding raw resources, strings, icons, and what a module with a
// malformed or missing resource section gives.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/icon.h"
#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"
#include "tests/support/screen_size.h"
#include "tools/artgen/artwork.h"

namespace {

using ce::testing::DeviceTest;

// Drives the resource calls of the Windows API against libraries installed on a test device. The
// fixture loads resfix.dll before each test, and the tests look things up through that one module
// handle, adding further libraries where they need a contrast. The icon tests follow an HICON to
// its decoded image with IconOf and compare it with Expected, which renders the same artwork
// description afresh. IconSizeTest stands apart: it runs on a device configured for each screen
// size and loads the library itself.
class ModuleResourcesTest : public DeviceTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as the install and the load below work on the device it
        // prepares.
        DeviceTest::SetUp();
        InstallModule("resfix.dll", u"\\Windows\\resfix.dll");
        module = LoadLibraryW(TEXT("resfix.dll"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // handle unchecked.
        ASSERT_TRUE(module) << GetLastError();
    }

    // Goes from handle to memory as a program does: LoadResource, LockResource for the address,
    // SizeofResource for the length. A failed load gives an empty vector, which matches none of
    // the expected contents.
    std::vector<uint8_t> Bytes(HRSRC resource) {
        auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
        DWORD size = SizeofResource(module, resource);
        return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
    }

    // The fixture has no TearDown that frees this, so a test may free the library itself.
    HMODULE module{};
};

TEST_F(ModuleResourcesTest, FindsResourcesByOrdinalOrNameInAnyCase) {
    const std::vector<uint8_t> ceux = {1, 0};  // HI_RES_AWARE CEUX { 1 }: one 16-bit 1
    const std::vector<uint8_t> blob = {1, 2, 3, 4, 'x', 'y', 'z'};
    // Names and types match in any case, and a "#" followed by digits means the ordinal: "#7" is
    // resource 7, and "#10" is the type RT_RCDATA, whose value is 10.
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {TEXT("HI_RES_AWARE"), TEXT("CEUX"), ceux},
        {TEXT("hi_res_aware"), TEXT("ceux"), ceux},
        {TEXT("Hi_Res_Aware"), TEXT("CeUx"), ceux},
        {MAKEINTRESOURCE(7), RT_RCDATA, blob},
        {TEXT("#7"), RT_RCDATA, blob},
        {TEXT("#7"), TEXT("#10"), blob},
    };
    for (const auto& c : cases) {
        HRSRC found = FindResourceW(module, c.name, c.type);
        ASSERT_TRUE(found);
        EXPECT_EQ(SizeofResource(module, found), c.bytes.size());
        EXPECT_EQ(Bytes(found), c.bytes);
        EXPECT_EQ(FindResourceW(module, c.name, c.type), found);  // one handle per resource
    }
}

TEST_F(ModuleResourcesTest, ReportsWhatIsMissing) {
    // The type is judged before the name: an unknown type gives the type error, while a known type
    // without that name gives the name error.
    struct Case {
        HMODULE in;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        {module, MAKEINTRESOURCE(8), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, TEXT("HI_RES_AWARE"), TEXT("CEUY"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {module, TEXT("HI_RES_AWARE"), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, TEXT("HI_RES_AWARE"), nullptr, ERROR_INVALID_PARAMETER},
        {HMODULE(0x7777770u), MAKEINTRESOURCE(7), RT_RCDATA, ERROR_INVALID_HANDLE},
        // The test's own thread runs no program image, so there is nothing to search.
        {nullptr, MAKEINTRESOURCE(7), RT_RCDATA, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Cleared so that an error left by the previous case can't satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(FindResourceW(c.in, c.name, c.type));
        EXPECT_LAST_ERROR(c.error);
    }
}

TEST_F(ModuleResourcesTest, AResourceHandleDiesWithItsModule) {
    HRSRC found = FindResourceW(module, TEXT("HI_RES_AWARE"), TEXT("CEUX"));
    ASSERT_TRUE(found);
    // A second, valid module shows that the resource handle is tied to its owner and not merely to
    // some loaded library.
    InstallModule("mathlib.dll", u"\\Windows\\mathlib.dll");
    HMODULE other = LoadLibraryW(TEXT("mathlib.dll"));
    ASSERT_TRUE(other);
    EXPECT_EQ(SizeofResource(other, found), 0u);  // not that module's resource
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);

    // Fatal because the checks below need the library to be gone. From here on the old handle
    // gives size 0 and no data.
    ASSERT_TRUE(FreeLibrary(module));
    SetLastError(0);
    EXPECT_EQ(SizeofResource(nullptr, found), 0u);
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(LoadResource(nullptr, found));
}

TEST_F(ModuleResourcesTest, LoadStringCutsToTheBufferAndAlwaysTerminates) {
    struct Case {
        // Strings are stored in blocks of sixteen: id 100 is slot 4 of block 100 / 16 + 1 = 7, and
        // id 3 is slot 3 of block 1.
        UINT id;
        int capacity;
        // Counts characters without the terminator, whereas the capacity includes it.
        int copied;
        std::u16string text;
    } cases[] = {
        {1, 1, 0, u""},       // room for the terminator only
        {1, 5, 4, u"Hell"},   // one short
        {1, 6, 5, u"Hello"},  // exactly the string and its terminator
        {1, 100, 5, u"Hello"},
        {2, 8, 7, u"A strin"},  // a long string into a small buffer
        {2, 100, 35, u"A string longer than a small buffer"},
        {100, 64, 11, u"Block seven"},  // another block of sixteen
        {3, 64, 0, u""},                // an empty slot of a block that exists
        {5000, 64, 0, u""},             // no such block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " capacity " << c.capacity);
        WCHAR buffer[128];
        // The filler makes a stray write visible. The largest capacity is 100, so at least 28
        // characters of the 128 must stay untouched.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(module, c.id, buffer, c.capacity), c.copied);
        // The conversion reads up to the first zero, so this also needs a terminator where nothing
        // was copied.
        EXPECT_EQ(std::u16string(buffer), c.text);
        for (int i = c.capacity; i < 128; ++i)
            ASSERT_EQ(buffer[i], u'#') << "written past the capacity at " << i;
    }
}

TEST_F(ModuleResourcesTest, LoadStringWithCapacityZeroGivesAPointerIntoTheModule) {
    const WCHAR* text = nullptr;
    // With capacity 0 the buffer argument changes its meaning: it is the address of a pointer that
    // receives the string's place in the module, hence the cast.
    int length = LoadStringW(module, 2, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(length, 35);
    ASSERT_TRUE(text);
    // Resource strings are stored with a length and need not end in a zero, so the length has to
    // be given here.
    EXPECT_EQ(std::u16string(text, 35), u"A string longer than a small buffer");
    EXPECT_EQ(LoadStringW(module, 1, nullptr, 10), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
}

TEST_F(ModuleResourcesTest, AMalformedResourceSectionIsRefusedAndTheLibraryStillWorks) {
    InstallModule("badres.dll", u"\\Windows\\badres.dll");
    HMODULE bad = LoadLibraryW(TEXT("badres.dll"));
    // The load itself has to succeed: a faulty resource section affects the resource calls, not
    // the library's code.
    ASSERT_TRUE(bad);
    for (int attempt = 0; attempt < 2; ++attempt) {  // refused once, and stays refused
        EXPECT_FALSE(FindResourceW(bad, MAKEINTRESOURCE(1), RT_RCDATA));
        EXPECT_LAST_ERROR(ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    // Filled beforehand, so the zero found below must have been written by the failing call.
    WCHAR buffer[8] = u"xxxxxxx";
    EXPECT_EQ(LoadStringW(bad, 1, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(LoadIconW(bad, MAKEINTRESOURCE(1)));
    // Calling an export shows that the code was mapped and linked in spite of the refused
    // resources.
    auto answer = reinterpret_cast<int (*)()>(GetProcAddressW(bad, TEXT("Answer")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer(), 42);

    InstallModule("mathlib.dll", u"\\Windows\\mathlib.dll");  // built without resources
    HMODULE plain = LoadLibraryW(TEXT("mathlib.dll"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(FindResourceW(plain, MAKEINTRESOURCE(1), RT_RCDATA));
    // The same error as for the malformed section, so a caller can't tell the two apart by it.
    EXPECT_LAST_ERROR(ERROR_RESOURCE_DATA_NOT_FOUND);
}

// --- Icons ------------------------------------------------------------------------------

std::shared_ptr<ce::Icon> IconOf(HICON icon) {
    // The shared pointer keeps the decoded image alive for the caller, whatever happens to the
    // handle.
    return ce::Device::Current().Handles().Get<ce::Icon>(icon.value);
}

// What the generator draws for the fixture's icon at `size` pixels.
artgen::Image Expected(int size) {
    std::ifstream in(std::string(WANDERPAD_SOURCE_DIR) + "/tests/fixtures/resfix.ico.art");
    std::stringstream text;
    text << in.rdbuf();
    artgen::Description d;
    std::string error;
    // The fatal ASSERT form returns without a value and can't be used in a function that returns
    // an image.
    EXPECT_TRUE(artgen::Parse(text.str(), &d, &error)) << error;
    return artgen::Render(d, size, size);
}

struct Screen {
    int width, height, iconSize;
};

class IconSizeTest : public DeviceTest, public testing::WithParamInterface<Screen> {
protected:
    ce::DeviceConfig Config() override {
        // The parameter takes effect here, through the configuration of the device the test runs
        // on.
        return ce::testing::WithScreen(GetParam().width, GetParam().height);
    }
};

TEST_P(IconSizeTest, LoadIconPicksTheImageForTheScreen) {
    InstallModule("resfix.dll", u"\\Windows\\resfix.dll");
    HMODULE module = LoadLibraryW(TEXT("resfix.dll"));
    ASSERT_TRUE(module);
    HICON icon = LoadIconW(module, MAKEINTRESOURCE(101));
    ASSERT_TRUE(icon) << GetLastError();
    auto decoded = IconOf(icon);
    ASSERT_TRUE(decoded);
    const int size = GetParam().iconSize;
    // Fatal because the fixed points below are computed from this size.
    ASSERT_EQ(decoded->Width(), size);
    ASSERT_EQ(decoded->Height(), size);
    // Fixed points: a clear corner, the blue square, the white disc in the middle.
    EXPECT_EQ(decoded->At(0, 0), 0u);
    EXPECT_EQ(decoded->At(size - 1, size - 1), 0u);
    // At 32 pixels these points are (16, 1) and (1, 16), just inside the top and left edges, and
    // the next is the centre (16, 16). The corners above are 0, which is fully transparent.
    EXPECT_EQ(decoded->At(size / 2, 1), 0xFF2050A0u);
    EXPECT_EQ(decoded->At(1, size / 2), 0xFF2050A0u);
    EXPECT_EQ(decoded->At(size / 2, size / 2), 0xFFFFFFFFu);
    // And every pixel as the generator rendered it.
    EXPECT_EQ(decoded->Pixels(), Expected(size).pixels);
    EXPECT_TRUE(DestroyIcon(icon));
}

INSTANTIATE_TEST_SUITE_P(Screens, IconSizeTest,
                         testing::Values(Screen{240, 320, 32}, Screen{320, 240, 32}, Screen{480, 640, 64},
                                         Screen{640, 480, 64}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined with an "x", as in 240x320.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(ModuleResourcesTest, IconsByNameOrSizeAndTheSystemIcon) {
    HICON named = LoadIconW(module, TEXT("mouse"));  // the compiler stored it as "MOUSE"
    ASSERT_TRUE(named);
    EXPECT_EQ(IconOf(named)->Width(), 32);

    // The nearest image wins: 20 is 4 away from 16 and 12 away from 32. 48 lies equally far from
    // 32 and 64 and takes the larger one, 100 falls back to the largest, and 0 asks for the
    // default size.
    struct Case {
        int cx;
        int width;
    } sizes[] = {{16, 16}, {20, 16}, {48, 64}, {100, 64}, {0, 32}};
    for (const auto& c : sizes) {
        HANDLE image = LoadImageW(module, MAKEINTRESOURCE(101), IMAGE_ICON, c.cx, c.cx, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(IconOf(HICON(image))->Width(), c.width) << "asked for " << c.cx;
        EXPECT_EQ(IconOf(HICON(image))->Pixels(), Expected(c.width).pixels);
    }
    // The kind is part of the request: ordinal 101 is an icon and isn't found as a bitmap.
    EXPECT_FALSE(LoadImageW(module, MAKEINTRESOURCE(101), IMAGE_BITMAP, 0, 0, 0));

    HICON system = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(system);
    EXPECT_EQ(IconOf(system)->Width(), 32);
    // The shift leaves only the alpha byte, so any visible pixel in the middle will do.
    EXPECT_NE(IconOf(system)->At(16, 16) >> 24, 0u);  // something is drawn
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCE(4242)));

    EXPECT_FALSE(LoadIconW(module, MAKEINTRESOURCE(102)));
    EXPECT_LAST_ERROR(ERROR_RESOURCE_NAME_NOT_FOUND);

    EXPECT_TRUE(DestroyIcon(named));
    // The first call ended the handle, so a second one must fail instead of destroying something
    // twice.
    EXPECT_FALSE(DestroyIcon(named));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DestroyIcon(HICON(module.value)));  // a module is not an icon
}

}  // namespace
