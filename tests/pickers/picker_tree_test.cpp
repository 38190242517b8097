// The pickers' tree calls as the tree view receives them: the records of TVM_INSERTITEMW,
// TVM_GETITEMW and TVM_GETNEXTITEM, answered by a window that stands in for the control.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "pickers/picker_context.h"
#include "pickers/program_search.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// Checks that the pickers' tree code reaches a tree view through its window messages. A plain
// window takes the control's place: each insert is appended to a shared vector, and later text and
// parent queries are answered from that vector. Nodes therefore have to be inserted before a path
// or search pattern can be built from them. The fixture empties the vector and sets the global
// filter before the test, then resets the picker context afterwards.
struct Inserted {
    HTREEITEM parent;
    HTREEITEM after;
    UINT mask;
    std::u16string text;
    int image;
    int selectedImage;
    int children;
};

std::vector<Inserted> inserted;

LRESULT CALLBACK TreeStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case TVM_INSERTITEMW: {
            const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
            inserted.push_back({insert->hParent, insert->hInsertAfter, insert->item.mask, insert->item.pszText,
                                insert->item.iImage, insert->item.iSelectedImage, insert->item.cChildren});
            // The new size serves as the handle, so the first node gets 1, node n sits at
            // inserted[n - 1], and 0 stays free to mean no item.
            return static_cast<LRESULT>(inserted.size());
        }
        case TVM_GETITEMW: {
            auto* item = reinterpret_cast<TVITEMW*>(lParam);
            const uint32_t index = static_cast<uint32_t>(item->hItem);
            if (!(item->mask & TVIF_TEXT) || !(item->mask & TVIF_HANDLE) || index == 0 || index > inserted.size())
                return FALSE;
            const std::u16string& text = inserted[index - 1].text;
            // cchTextMax counts the terminator too, so a 260-character buffer takes at most 259
            // characters of text.
            const size_t count = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::copy_n(text.data(), count, item->pszText);
            item->pszText[count] = 0;
            return TRUE;
        }
        case TVM_GETNEXTITEM: {
            const uint32_t index = static_cast<uint32_t>(HTREEITEM(static_cast<uint32_t>(lParam)));
            if (wParam != TVGN_PARENT || index == 0 || index > inserted.size()) return 0;
            const HTREEITEM parent = inserted[index - 1].parent;
            // A top-level node answers 0 instead of TVI_ROOT, which ends a walk up through the
            // parents.
            return parent == TVI_ROOT ? 0 : static_cast<LRESULT>(static_cast<uint32_t>(parent));
        }
        default:
            // Window creation depends on this: CreateWindowW fails if WM_NCCREATE is answered with
            // 0.
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

class PickerTreeTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        inserted.clear();
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = TreeStandIn;
        windowClass.lpszClassName = u"TreeStandIn";
        ASSERT_TRUE(RegisterClassW(&windowClass));
        tree = CreateWindowW(u"TreeStandIn", u"", 0, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(tree);
        // Suffixes are written backwards here: the last four characters of tool.exe, reversed, are
        // "exe.", which occurs in this text.
        wcscpy(pickerContext.filterText, u"exe.|knl.");
    }
    void TearDown() override {
        DestroyWindow(tree);
        pickerContext = PickerContext();
        DeviceTest::TearDown();
    }
    HWND tree;
};

TEST_F(PickerTreeTest, NodesReachTheTreeViewAsItsRecords) {
    HTREEITEM root = AddFileEntry(tree, u"\\", HTREEITEM(), TRUE);
    ASSERT_EQ(static_cast<uint32_t>(root), 1u);
    HTREEITEM windows = AddFileEntry(tree, u"Windows", root, TRUE);
    HTREEITEM tool = AddFileEntry(tree, u"tool.exe", windows, FALSE);
    ASSERT_EQ(inserted.size(), 3u);

    const UINT images = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    EXPECT_EQ(inserted[0].parent, TVI_ROOT);
    EXPECT_EQ(inserted[0].after, TVI_SORT);
    EXPECT_EQ(inserted[0].mask, images | TVIF_CHILDREN);
    EXPECT_EQ(inserted[0].text, u"\\");
    EXPECT_EQ(inserted[0].image, 1);
    EXPECT_EQ(inserted[0].selectedImage, 1);
    EXPECT_EQ(inserted[0].children, 1);
    EXPECT_EQ(inserted[1].parent, root);
    EXPECT_EQ(inserted[2].parent, windows);
    EXPECT_EQ(inserted[2].after, TVI_SORT);
    EXPECT_EQ(inserted[2].mask, images) << "a file has no expand button";
    EXPECT_EQ(inserted[2].image, 2);
    EXPECT_EQ(inserted[2].selectedImage, 2);

    WCHAR pattern[MAX_PATH];
    ASSERT_EQ(BuildSearchPattern(tree, windows, pattern), 1);
    // The root's text is already a backslash, so joining it with Windows must not add a second
    // one.
    EXPECT_EQ(std::u16string(pattern), u"\\Windows\\*.*");
    WCHAR path[MAX_PATH];
    bool acceptable = false;
    BuildEntryPath(tree, tool, u"exe.|knl.", path, &acceptable);
    EXPECT_EQ(std::u16string(path), u"\\Windows\\tool.exe");
    EXPECT_TRUE(acceptable);
    // Three nodes exist, so the text query for handle 99 returns FALSE and no pattern is built.
    EXPECT_EQ(BuildSearchPattern(tree, HTREEITEM(99u), pattern), 0) << "a node the tree does not know";
}

}  // namespace
