// The tray program's pickers opened from the configuration page as its user opens them:
// "Right Button" bound to "Open Applet" or "Open Program", then taps on the tree, its keys,
// the two lines and the soft keys.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace ui_test {

inline constexpr int kRightButton = 2;  // in the mouse-button list; its slot is 3
inline constexpr int kOpenProgram = 9;
inline constexpr int kOpenApplet = 10;

struct PickerIds {
    const char16_t* title;
    int targetLine, tree, argumentsLine;
};
inline const PickerIds kAppletPicker = {u"Add Applet", 503, 702, 504};
inline const PickerIds kFilePicker = {u"Add Shortcut or Program", 501, 701, 502};

class PickerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* strip : {"imgBrowseApplets.jpg", "imgBrowseShortcuts.jpg"}) {
            std::ifstream in(std::string(WANDERPAD_ARTWORK_DIR) + "/" + strip, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(bytes.empty()) << strip;
            std::string name(strip);
            ASSERT_TRUE(PutDeviceFile(u"\\Program Files\\Wanderpad\\Images\\" + std::u16string(name.begin(), name.end()),
                                      bytes));
        }
    }

    void InstallApplet(const std::string& built, const std::u16string& name) {
        InstallModule(built, u"\\Windows\\" + name);
    }

    // Starts the program, shows its page, picks "Right Button" and then the action, which
    // opens its picker; the picker's window.
    HWND OpenFromPage(int action) {
        pid_ = StartTray();
        ShowPage();
        Choose(kButtonList, kRightButton);
        return Reopen(action);
    }
    // Picks the action again on the page that shows (after a cancelled picker).
    HWND Reopen(int action) {
        ids_ = action == kOpenApplet ? kAppletPicker : kFilePicker;
        Choose(kActionList, action);
        ce::probe::RunUntil([&] { return Picker() != HWND(); }, 2000);
        Idle(100);
        return Picker();
    }

    HWND Picker() {
        HWND w = FindWindowW(nullptr, ids_.title);
        return w && IsWindowVisible(w) ? w : HWND();
    }
    HWND Tree() { return GetDlgItem(Picker(), ids_.tree); }
    HWND TargetLine() { return GetDlgItem(Picker(), ids_.targetLine); }
    HWND ArgumentsLine() { return GetDlgItem(Picker(), ids_.argumentsLine); }
    static std::u16string WindowText(HWND w) {
        WCHAR text[400] = {};
        SendMessageW(w, WM_GETTEXT, 400, (LPARAM)(text));
        return text;
    }
    std::u16string Target() { return WindowText(TargetLine()); }

    // The tree's nodes under `parent` (null: the top level), first to last.
    HTREEITEM Next(HTREEITEM node, UINT relation) {
        return (HTREEITEM)SendMessageW(Tree(), TVM_GETNEXTITEM, relation, (LPARAM)node);
    }
    std::vector<HTREEITEM> Children(HTREEITEM parent) {
        std::vector<HTREEITEM> nodes;
        HTREEITEM n = parent ? Next(parent, TVGN_CHILD) : Next(HTREEITEM(), TVGN_ROOT);
        for (; n; n = Next(n, TVGN_NEXT)) nodes.push_back(n);
        return nodes;
    }
    std::u16string NodeText(HTREEITEM node) {
        WCHAR text[MAX_PATH] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = node;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(Tree(), TVM_GETITEMW, 0, (LPARAM)(&item));
        return text;
    }
    int NodeImage(HTREEITEM node) {
        TVITEMW item{};
        item.mask = TVIF_IMAGE | TVIF_HANDLE;
        item.hItem = node;
        SendMessageW(Tree(), TVM_GETITEMW, 0, (LPARAM)(&item));
        return item.iImage;
    }
    std::vector<std::u16string> Texts(HTREEITEM parent) {
        std::vector<std::u16string> texts;
        for (HTREEITEM n : Children(parent)) texts.push_back(NodeText(n));
        return texts;
    }
    HTREEITEM Node(HTREEITEM parent, const std::u16string& text) {
        for (HTREEITEM n : Children(parent))
            if (NodeText(n) == text) return n;
        return HTREEITEM();
    }
    HTREEITEM Selected() { return Next(HTREEITEM(), TVGN_CARET); }

    // The node's label on the screen; empty when it does not show.
    RECT Label(HTREEITEM node) {
        RECT r{};
        memcpy(&r, &node, sizeof node);
        if (!SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, (LPARAM)(&r))) return RECT{};
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ClientToScreen(Tree(), &a);
        ClientToScreen(Tree(), &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    // Brings the node into view with the arrow keys, as a user scrolls to it.
    void ShowNode(HTREEITEM node) {
        RECT tree = ScreenRect(Tree());
        for (int guard = 0; guard < 400; ++guard) {
            RECT r = Label(node);
            if (r.bottom > r.top && r.top >= tree.top && r.bottom <= tree.bottom) return;
            KeyTap(Selected() && Label(Selected()).top > r.top ? VK_UP : VK_DOWN);
        }
    }
    void TapNode(HTREEITEM node) {
        ShowNode(node);
        TapCentre(Label(node));
    }
    void DoubleTapNode(HTREEITEM node) {
        ShowNode(node);
        RECT r = Label(node);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        for (int i = 0; i < 2; ++i) {
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, Width()),
                        Abs(y, Height()), 0, 0);
            Idle(30);
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Abs(x, Width()), Abs(y, Height()), 0, 0);
            Idle(60);
        }
        Idle(200);
    }
    // Selects the node and opens it with the Right key; its children.
    std::vector<std::u16string> Expand(HTREEITEM node) {
        TapNode(node);
        KeyTap(VK_RIGHT);
        return Texts(node);
    }
    void Collapse(HTREEITEM node) {
        TapNode(node);
        KeyTap(VK_LEFT);
    }

    static void KeyTap(UINT vk) {
        keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
        Idle(30);
        keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
        Idle(100);
    }
    // Types lower-case letters, digits and blanks into the focused control.
    static void Type(const std::string& text) {
        for (char c : text) {
            UINT vk = c == ' ' ? VK_SPACE : (c >= 'a' && c <= 'z') ? UINT(c - 'a' + 'A') : UINT(c);
            KeyTap(vk);
        }
    }

    // The picker's menu bar: the visible bar that it owns.
    HWND MenuBar() {
        for (HWND bar = GetWindow(Picker(), GW_HWNDFIRST); bar; bar = GetWindow(bar, GW_HWNDNEXT)) {
            WCHAR name[32] = {};
            GetClassNameW(bar, name, 32);
            if (std::u16string(name) == u"menu_worker" && IsWindowVisible(bar) && GetWindow(bar, GW_OWNER) == Picker())
                return bar;
        }
        return HWND();
    }
    // The picker's soft key of `command` (40000 "OK", 40001 "Cancel") on the screen.
    RECT SoftKey(int command) {
        HWND bar = MenuBar();
        RECT r{};
        if (!bar || !SendMessageW(bar, TB_GETRECT, command, (LPARAM)(&r))) {
            ADD_FAILURE() << "no soft key " << command;
            return RECT{};
        }
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ClientToScreen(bar, &a);
        ClientToScreen(bar, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    void TapOk() { TapCentre(SoftKey(40000)); Idle(200); }
    void TapCancel() { TapCentre(SoftKey(40001)); Idle(200); }

    std::u16string Param(const WCHAR* name) { return SlotText(u"3", name); }

    uint32_t pid_ = 0;
    PickerIds ids_ = kAppletPicker;
};

}  // namespace ui_test
