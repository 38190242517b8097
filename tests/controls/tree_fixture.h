// What the tree view's tests share: a parent window that writes down every WM_NOTIFY it gets
// (with the records' fields as they were at that moment) and answers as a test tells it, and
// helpers that insert, read and find items.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/controls/controls_fixture.h"

namespace tree_test {

struct Note {
    UINT code = 0;
    UINT_PTR id = 0;
    HWND from{};
    UINT action = 0;
    uint32_t oldItem = 0;
    uint32_t newItem = 0;
    UINT oldState = 0;
    UINT newState = 0;
    LPARAM oldParam = 0;
    LPARAM newParam = 0;
    WORD key = 0;      // TVN_KEYDOWN's
    DWORD pos = 0;     // GetMessagePos as the parent hears of it
    UINT count = 0;    // TVM_GETCOUNT of the tree at that moment
};

inline std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}

// How the parent answers a notification; null answers 0.
inline std::function<LRESULT(const NMHDR*)>& Answer() {
    static std::function<LRESULT(const NMHDR*)> answer;
    return answer;
}

inline bool IsTreeRecord(UINT code) {
    switch (code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_DELETEITEM:
            return true;
        default:
            return false;
    }
}

inline LRESULT CALLBACK TreeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        Note note;
        note.code = header->code;
        note.id = header->idFrom;
        note.from = header->hwndFrom;
        note.pos = GetMessagePos();
        note.count = static_cast<UINT>(SendMessageW(header->hwndFrom, TVM_GETCOUNT, 0, 0));
        if (IsTreeRecord(header->code)) {
            const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            note.action = nm->action;
            note.oldItem = nm->itemOld.hItem.value;
            note.newItem = nm->itemNew.hItem.value;
            note.oldState = nm->itemOld.state;
            note.newState = nm->itemNew.state;
            note.oldParam = nm->itemOld.lParam;
            note.newParam = nm->itemNew.lParam;
        }
        if (header->code == TVN_KEYDOWN) note.key = reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey;
        Notes().push_back(note);
        return Answer() ? Answer()(header) : 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The images' colours (0x00RRGGBB) and a 22 × 22 strip of three of them, each with a green,
// transparent 4 × 4 square in its top-left corner.
inline constexpr uint32_t kImageColours[] = {0xC00000, 0x0000C0, 0x808000};
inline HIMAGELIST ThreeImages() {
    std::vector<uint32_t> bits(66 * 22);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 66; ++x)
            bits[static_cast<size_t>(y) * 66 + x] = (x % 22 < 4 && y < 4) ? 0x00FF00 : kImageColours[x / 22];
    HBITMAP strip = CreateBitmap(66, 22, 1, 32, bits.data());
    HIMAGELIST list = ImageList_Create(22, 22, ILC_MASK, 3, 0);
    ImageList_AddMasked(list, strip, RGB(0, 255, 0));
    DeleteObject(strip);
    return list;
}
inline COLORREF ImageColour(int i) {
    uint32_t c = kImageColours[i];
    return RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

inline constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
inline constexpr int kTreeId = 702;

class TreeTest : public controls_test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Notes().clear();
        Answer() = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = TreeParentProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = u"TreeParent";
        ASSERT_TRUE(RegisterClassW(&wc));
        host_ = CreateWindowExW(0, u"TreeParent", u"Trees", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host_);
        Pump();
    }
    void TearDown() override {
        Answer() = nullptr;
        if (IsWindow(host_)) DestroyWindow(host_);
        Pump();
        ControlsTest::TearDown();
    }

    // A tree in the host's client area; its size in unscaled pixels.
    HWND MakeTree(DWORD style = kTreeStyle, int width = 200, int height = 200) {
        int s = Scale();
        HWND tree = CreateWindowExW(0, WC_TREEVIEW, u"TreeView", style, 0, 0, width * s, height * s, host_,
                                    HMENU(static_cast<uint32_t>(kTreeId)), nullptr, nullptr);
        Pump();
        return tree;
    }

    static HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const WCHAR* text, int children = 0,
                            LPARAM param = 0, int image = 0, int selected = 0) {
        TVINSERTSTRUCTW is{};
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | (children ? TVIF_CHILDREN : 0);
        is.item.pszText = const_cast<WCHAR*>(text);
        is.item.iImage = image;
        is.item.iSelectedImage = selected;
        is.item.cChildren = children;
        is.item.lParam = param;
        return HTREEITEM(static_cast<uint32_t>(SendMessageW(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is))));
    }
    static std::u16string Text(HWND tree, HTREEITEM item) {
        WCHAR buffer[600] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = 600;
        if (!SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return u"<none>";
        return buffer;
    }
    static UINT State(HWND tree, HTREEITEM item) {
        TVITEMW tv{};
        tv.mask = TVIF_STATE;
        tv.hItem = item;
        tv.stateMask = 0xFFFFFFFFu;
        SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.state;
    }
    static HTREEITEM Next(HWND tree, UINT relation, HTREEITEM item = {}) {
        return HTREEITEM(static_cast<uint32_t>(
            SendMessageW(tree, TVM_GETNEXTITEM, relation, static_cast<LPARAM>(item.value))));
    }
    // More than any test's tree holds: a walk that goes round in circles stops here.
    static constexpr size_t kWalkLimit = 10000;
    // The texts of an item's children (TVI_ROOT: the top level), in order.
    static std::vector<std::u16string> Children(HWND tree, HTREEITEM parent) {
        std::vector<std::u16string> out;
        for (HTREEITEM c = Next(tree, TVGN_CHILD, parent); c && out.size() < kWalkLimit; c = Next(tree, TVGN_NEXT, c))
            out.push_back(Text(tree, c));
        return out;
    }
    // The texts of the rows shown, from the first visible one down.
    static std::vector<std::u16string> Rows(HWND tree) {
        std::vector<std::u16string> out;
        for (HTREEITEM c = Next(tree, TVGN_ROOT); c && out.size() < kWalkLimit; c = Next(tree, TVGN_NEXTVISIBLE, c))
            out.push_back(Text(tree, c));
        return out;
    }
    static BOOL Expand(HWND tree, HTREEITEM item, UINT code) {
        return static_cast<BOOL>(SendMessageW(tree, TVM_EXPAND, code, static_cast<LPARAM>(item.value)));
    }
    static BOOL Select(HWND tree, HTREEITEM item) {
        return static_cast<BOOL>(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item.value)));
    }
    static BOOL Delete(HWND tree, HTREEITEM item) {
        return static_cast<BOOL>(SendMessageW(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(item.value)));
    }
    static RECT ItemRect(HWND tree, HTREEITEM item, bool textOnly) {
        RECT r{};
        std::memcpy(&r, &item, sizeof item);
        if (!SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return RECT{};
        return r;
    }
    static POINT OnScreen(HWND tree, POINT client) {
        ClientToScreen(tree, &client);
        return client;
    }
    // The codes the parent heard, in order.
    static std::vector<UINT> Codes() {
        std::vector<UINT> out;
        for (const Note& n : Notes()) out.push_back(n.code);
        return out;
    }
    // Only the tree-record notifications (what selection, expansion and deletion send).
    static std::vector<Note> TreeNotes() {
        std::vector<Note> out;
        for (const Note& n : Notes())
            if (IsTreeRecord(n.code)) out.push_back(n);
        return out;
    }

    HWND host_{};
};

}  // namespace tree_test
