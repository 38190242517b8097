// The dialog manager: templates as the resource compiler writes them (DIALOG and DIALOGEX, in
// memory and from a module), dialog units from the dialog's font, WM_INITDIALOG, the dialog
// procedure's result and DWL_MSGRESULT, EndDialog for modeless and modal dialogs, the dialog
// keyboard, and what SHInitDialog makes of a dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <aygshell.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/probe/probe.h"
#include "tests/controls/controls_fixture.h"

namespace controls_test {
namespace {

// Dialog templates are built in memory, or loaded from a module, and handed to the dialog manager,
// and the tests check the windows, results and trace events that follow. A Layout describes the
// dialog; Build turns it into bytes through TemplateWriter, and DialogTest::Create makes a
// modeless dialog from them. Recorder, the usual dialog procedure, notes what arrives in the Seen
// that the global pointer names and takes its answers from the same object, so a test sets those
// fields before it creates or messages the dialog. Some tests wrap Recorder in a local procedure
// to act on WM_INITDIALOG first. Expected sizes come from Base and Du, not from fixed pixel
// counts.
constexpr DWORD kAboutStyle = 0x80C80048;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT
// WS_TABSTOP matters: it makes the OK button the control that WM_INITDIALOG offers for the focus,
// while the static label has no tab stop.
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;

// One control of a template. Position and size are in dialog units relative to the dialog's client
// area, not pixels.
struct Control {
    DWORD style;
    int x, y, cx, cy;
    WORD id;
    WORD classOrdinal;  // 0x80 Button, 0x82 Static
    std::u16string title;
};

// Writes a template field by field, as the resource compiler lays it out.
class TemplateWriter {
public:
    // Low byte first, as templates are little-endian: 0x1234 becomes 34 12. The other writers,
    // padding aside, go through here, so the buffer length stays even between fields.
    void Word(uint16_t w) {
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    void Dword(uint32_t d) {
        Word(static_cast<uint16_t>(d));
        Word(static_cast<uint16_t>(d >> 16));
    }
    // Characters and then a zero word. An empty string therefore still takes one word, which a
    // template reads as no text.
    void Text(const std::u16string& s) {
        for (char16_t c : s) Word(c);
        Word(0);
    }
    // Pads to a multiple of four counted from the start of the template: 46 bytes grow to 48, and
    // 48 stay as they are.
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// points and face belong together: with points 0 Build writes no font fields at all and face is
// ignored.
struct Layout {
    bool extended;
    DWORD style;
    int x, y, cx, cy;
    std::u16string title;
    int points;  // 0: no DS_SETFONT
    std::u16string face;
    std::vector<Control> controls;
};

// The order of the writes is the format itself, so no field can be moved or left out without
// shifting what the reader takes the later ones for. The two forms differ in the header, the font
// fields, the order of each control's styles and the width of its id.
std::vector<uint8_t> Build(const Layout& l) {
    TemplateWriter w;
    // The flag has to agree with the font fields further down. If it were set without them, the
    // reader would take the bytes of the first control for a font; if it were clear with them, the
    // font for a control.
    DWORD style = l.points ? (l.style | DS_SETFONT) : (l.style & ~DWORD(DS_SETFONT));
    if (l.extended) {
        w.Word(1);
        // The version 1 followed by 0xFFFF marks the extended form. The plain form starts directly
        // with its style.
        w.Word(0xFFFF);
        w.Dword(0);  // help id
        w.Dword(0);  // extended style
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(0);
    }
    w.Word(static_cast<uint16_t>(l.controls.size()));
    for (int v : {l.x, l.y, l.cx, l.cy}) w.Word(static_cast<uint16_t>(v));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(l.title);
    if (l.points) {
        w.Word(static_cast<uint16_t>(l.points));
        if (l.extended) {
            w.Word(FW_NORMAL);
            w.Word(0x0100);  // not italic, charset 1
        }
        w.Text(l.face);
    }
    for (const Control& c : l.controls) {
        // Every control starts on a four-byte boundary, and the text before it can end off one, so
        // the padding comes before each control, the first included.
        w.Align();
        if (l.extended) {
            w.Dword(0);
            w.Dword(0);
            w.Dword(c.style);
        } else {
            w.Dword(c.style);
            w.Dword(0);
        }
        for (int v : {c.x, c.y, c.cx, c.cy}) w.Word(static_cast<uint16_t>(v));
        // The extended form stores the id in 32 bits and the plain one in 16; the wrong width
        // would shift the class and title that follow.
        if (l.extended)
            w.Dword(c.id);
        else
            w.Word(c.id);
        // 0xFFFF says that an ordinal follows in place of a class name.
        w.Word(0xFFFF);
        w.Word(c.classOrdinal);
        w.Text(c.title);
        w.Word(0);  // no creation data
    }
    w.Align();
    // Bytes() gives a reference into the local writer; returning by value copies the bytes before
    // the writer goes.
    return w.Bytes();
}

// What a dialog procedure saw, and what it is told to answer.
struct Seen {
    std::vector<UINT> messages;
    WPARAM initFocus = 0;
    LPARAM initParam = 0;
    BOOL initResult = TRUE;
    // Starts as true so that a test expecting false passes only if WM_INITDIALOG really ran with
    // owner set.
    bool ownerEnabledAtInit = true;
    HWND owner{};
    std::vector<int> commands;
    // A negative value means that WM_APP leaves the dialog open; 0 is a valid result and does end
    // it.
    INT_PTR endOnApp = -1;  // EndDialog with this on WM_APP
};
// A dialog procedure has no argument for the test object, so Recorder finds the current record
// here. It is set only between SetUp and TearDown of DialogTest.
Seen* seen = nullptr;

// The message is noted before it is answered, so messages the procedure leaves to the default
// handling appear in the list too.
BOOL CALLBACK Recorder(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!seen) return FALSE;
    seen->messages.push_back(message);
    switch (message) {
        case WM_INITDIALOG:
            seen->initFocus = wParam;
            seen->initParam = lParam;
            if (seen->owner) seen->ownerEnabledAtInit = IsWindowEnabled(seen->owner) != FALSE;
            // TRUE lets the dialog manager give the focus to the control named in wParam.
            return seen->initResult;
        case WM_COMMAND:
            seen->commands.push_back(LOWORD(wParam));
            return TRUE;
        case WM_APP:
            if (seen->endOnApp >= 0) EndDialog(dialog, seen->endOnApp);
            return TRUE;
        case WM_APP + 1:
            // The value for the sender goes into the window's DWL_MSGRESULT slot, because the
            // return value itself only says whether the message was handled.
            SetWindowLongW(dialog, DWL_MSGRESULT, 1234);
            return TRUE;
        case WM_APP + 2:
            SetWindowLongW(dialog, DWL_MSGRESULT, 1234);
            return FALSE;  // not handled: the default handling's result counts
        default:
            return FALSE;
    }
}

class DialogTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        seen = &seen_;
    }
    void TearDown() override {
        // Cleared before the base class destroys the parent, so that dialogs going down with it no
        // longer write to the record.
        seen = nullptr;
        ControlsTest::TearDown();
    }
    // Makes a modeless dialog with Recorder as its procedure. A null owner stands for the
    // fixture's parent, and param arrives as lParam of WM_INITDIALOG.
    HWND Create(const std::vector<uint8_t>& bytes, LPARAM param = 0, HWND owner = HWND()) {
        return CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()),
                                          owner ? owner : parent_, Recorder, param);
    }
    static RECT WindowRect(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    // The base units of a font as the dialog manager measures them: MapDialogRect of 4 × 8.
    static SIZE Base(HWND dialog) {
        // Mapping multiplies x by the base width over 4 and y by the base height over 8, so a
        // rectangle of 4 by 8 units comes back as the base units themselves.
        RECT r{0, 0, 4, 8};
        EXPECT_TRUE(MapDialogRect(dialog, &r));
        return SIZE{r.right, r.bottom};
    }
    Seen seen_;
};

// Dialog units to pixels, rounded to the nearest as the dialog manager does.
int Du(int units, int base, int per) {
    // Half the divisor is added before the integer division, for sizes that are not negative. With
    // a base height of 13, 14 units give (182 + 4) / 8 = 23, where plain division would give 22.
    return (units * base + per / 2) / per;
}

// The shared starting point: an OK button with a tab stop and a label without one. Tests copy it
// and change single fields.
const Layout kWithControls{true, kAboutStyle, 10, 20, 120, 60, u"Fixture", 8, u"MS Shell Dlg",
                           {{kButtonStyle, 8, 40, 50, 14, IDOK, 0x80, u"OK"},
                            {WS_CHILD | WS_VISIBLE, 8, 8, 100, 10, 300, 0x82, u"Label"}}};

TEST_F(DialogTest, BothTemplateFormsMakeTheSameDialog) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "DIALOGEX" : "DIALOG");
        Layout l = kWithControls;
        l.extended = extended;
        auto bytes = Build(l);
        // Each form starts with an empty record, or the checks on the second could pass on what
        // the first left. The global pointer still names this object.
        seen_ = {};
        HWND dialog = Create(bytes, 0x5150);
        ASSERT_TRUE(dialog);
        WCHAR cls[32] = {}, title[32] = {};
        GetClassNameW(dialog, cls, 32);
        GetWindowTextW(dialog, title, 32);
        EXPECT_EQ(std::u16string(cls), u"Dialog");
        EXPECT_EQ(std::u16string(title), u"Fixture");
        EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), parent_);
        HWND ok = GetDlgItem(dialog, IDOK), label = GetDlgItem(dialog, 300);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(label);
        GetClassNameW(ok, cls, 32);
        // Compared without case, as a class name may be reported in another case than the one used
        // here.
        EXPECT_EQ(_wcsicmp(cls, u"Button"), 0);
        GetClassNameW(label, cls, 32);
        EXPECT_EQ(_wcsicmp(cls, u"Static"), 0);
        // WM_INITDIALOG: the first tab stop and the creation value; the font came first.
        ASSERT_FALSE(seen_.messages.empty());
        EXPECT_EQ(seen_.initParam, 0x5150);
        EXPECT_EQ(HWND(static_cast<uint32_t>(seen_.initFocus)), ok);
        // Sizes in dialog units of the template's font: the client area, and the controls in it.
        SIZE base = Base(dialog);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, Du(120, base.cx, 4));
        EXPECT_EQ(client.bottom, Du(60, base.cy, 8));
        RECT r = WindowRect(ok);
        // Controls are placed from the client area's corner but WindowRect gives screen
        // coordinates, so the client origin is subtracted; the dialog's own window corner would
        // add its caption and border.
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(r.left - origin.x, Du(8, base.cx, 4));
        EXPECT_EQ(r.top - origin.y, Du(40, base.cy, 8));
        EXPECT_EQ(r.right - r.left, Du(50, base.cx, 4));
        EXPECT_EQ(r.bottom - r.top, Du(14, base.cy, 8));
        EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplatesFontAndShellDlgIsTheSystemFace) {
    // Builds a dialog that differs only in its font, measures its base units and destroys it
    // again, so the sizes compared below depend on the font alone.
    auto baseOf = [&](int points, const std::u16string& face) {
        Layout l = kWithControls;
        l.points = points;
        l.face = face;
        auto bytes = Build(l);
        HWND dialog = Create(bytes);
        EXPECT_TRUE(dialog);
        SIZE base = Base(dialog);
        DestroyWindow(dialog);
        return base;
    };
    SIZE shell = baseOf(8, u"MS Shell Dlg"), tahoma = baseOf(8, u"Tahoma"), large = baseOf(16, u"MS Shell Dlg");
    EXPECT_EQ(shell.cx, tahoma.cx);
    EXPECT_EQ(shell.cy, tahoma.cy);
    EXPECT_GT(large.cx, shell.cx);
    EXPECT_GT(large.cy, shell.cy);
    EXPECT_GT(shell.cx, 2);
    EXPECT_GT(shell.cy, 8);
}

TEST_F(DialogTest, ADialogsOwnFontGoesWithIt) {
    auto live = [] { return ce::probe::LiveObjectsOf(GetCurrentProcessId()); };
    auto before = live();
    auto bytes = Build(kWithControls);
    // Repeated so that a leak adds up: one font left behind per dialog would raise the count by
    // 20.
    for (int i = 0; i < 20; ++i) {
        HWND dialog = Create(bytes);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(EndDialog(dialog, i));
    }
    EXPECT_EQ(live().gdiObjects, before.gdiObjects);
    EXPECT_EQ(live().windows, before.windows);
}

TEST_F(DialogTest, TheProceduresResultIsDwlMsgResultWhenItHandlesAMessage) {
    auto bytes = Build(kWithControls);
    HWND dialog = Create(bytes);
    ASSERT_TRUE(dialog);
    // Both messages store 1234, but it reaches the sender only when the procedure returns TRUE.
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 1, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 2, 0, 0), 0) << "unhandled: DefWindowProc's answer";
    DestroyWindow(dialog);
}

TEST_F(DialogTest, EndDialogHidesAndDestroysAModelessDialogAndTracesTheResult) {
    auto bytes = Build(kWithControls);
    HWND dialog = Create(bytes);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    Pump();
    // Cleared after the dialog is shown, so that the first window event left is the hide done by
    // EndDialog.
    device().TraceLog().Clear();
    seen_.endOnApp = 77;
    // Recorder calls EndDialog while it handles this message, and the window is already gone when
    // SendMessageW returns.
    SendMessageW(dialog, WM_APP, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    auto ends = device().TraceLog().EventsNamed("dialog");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Number("result"), 77);
    EXPECT_EQ(ends[0].Text("title"), "Fixture");
    auto windows = device().TraceLog().EventsNamed("window");
    // Only the first and last events are fixed, a hide and a destroy; what comes between them is
    // left open.
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[0].Text("op"), "hide");
    EXPECT_EQ(windows.back().Text("op"), "destroy");
    EXPECT_FALSE(EndDialog(parent_, 1)) << "a window that is no dialog";
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerAndReturnsItsResult) {
    auto bytes = Build(kWithControls);
    seen_.owner = parent_;
    seen_.endOnApp = 42;
    // Something for the dialog's own loop to take: a message that ends it, once it is there.
    struct Ender {
        static BOOL CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            // Posted, not sent: the message waits in the queue until the modal loop takes it, so
            // the dialog ends from inside its loop and not during WM_INITDIALOG.
            if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, 0);
            return Recorder(dialog, message, wParam, lParam);
        }
    };
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), parent_,
                                             Ender::Proc, 9);
    EXPECT_EQ(result, 42);
    // The owner was already disabled when WM_INITDIALOG arrived, and the next line checks that it
    // is enabled again after the call.
    EXPECT_FALSE(seen_.ownerEnabledAtInit);
    EXPECT_TRUE(IsWindowEnabled(parent_));
    EXPECT_FALSE(FindWindowW(u"Dialog", u"Fixture"));
    auto ends = device().TraceLog().EventsNamed("dialog");
    ASSERT_EQ(ends.size(), 1u);
    // Read by position, so a change in the order of the event's fields breaks this line; std::get
    // throws if the field holds another type.
    EXPECT_TRUE(std::get<bool>(ends[0].fields[4].value));
}

TEST_F(DialogTest, AModalDialogFromAModuleAndEnterInIt) {
    InstallModule("resfix.dll", u"\\Windows\\resfix.dll");
    HMODULE module = LoadLibraryW(u"resfix.dll");
    ASSERT_TRUE(module);
    struct Enter {
        static BOOL CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG) {
                // The modal loop turns this key into a WM_COMMAND for the dialog, which the branch
                // below answers by ending it.
                PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);  // as a key press reaches it
                return TRUE;
            }
            if (message == WM_COMMAND) {
                // The offset keeps the result apart from a bare id and from the failure value:
                // Enter gives 1000 + IDOK, that is 1001.
                EndDialog(dialog, 1000 + LOWORD(wParam));
                return TRUE;
            }
            return Recorder(dialog, message, wParam, lParam);
        }
    };
    EXPECT_EQ(DialogBoxParamW(HINSTANCE(module), MAKEINTRESOURCE(200), parent_, Enter::Proc, 0), 1000 + IDOK);
    // The module has no template 999, and -1 reports that no dialog could be made.
    EXPECT_EQ(DialogBoxParamW(HINSTANCE(module), MAKEINTRESOURCE(999), parent_, Enter::Proc, 0), -1);
    HWND plain = CreateDialogParamW(HINSTANCE(module), MAKEINTRESOURCE(201), parent_, Recorder, 0);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(GetWindow(plain, GW_CHILD));
    SIZE base = Base(plain);
    RECT client{};
    GetClientRect(plain, &client);
    EXPECT_EQ(client.right, Du(186, base.cx, 4));
    EXPECT_EQ(client.bottom, Du(95, base.cy, 8));
    // Destroyed before the module its template came from is released.
    DestroyWindow(plain);
    FreeLibrary(module);
}

TEST_F(DialogTest, IsDialogMessageTurnsEnterEscapeAndTabIntoTheDialogsKeyboard) {
    Layout l = kWithControls;
    // The second button drops the default style, leaving OK as the only default. It starts at 60
    // units, just right of OK, which ends at 8 + 50 = 58.
    l.controls.push_back({kButtonStyle & ~DWORD(BS_DEFPUSHBUTTON), 60, 40, 50, 14, IDCANCEL, 0x80, u"Cancel"});
    auto bytes = Build(l);
    HWND dialog = Create(bytes);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    Pump();
    HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    SetFocus(ok);
    // Builds a key message for whichever window has the focus at the time of the call, so each Tab
    // acts on the result of the one before.
    auto key = [&](WPARAM vk) {
        MSG msg{};
        msg.hwnd = GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return IsDialogMessageW(dialog, &msg);
    };
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(GetFocus(), ok) << "Tab goes round";
    EXPECT_TRUE(key(VK_RETURN));
    EXPECT_TRUE(key(VK_ESCAPE));
    // Enter with the focus on OK gives IDOK and Escape gives IDCANCEL; the two Tabs add no
    // command.
    EXPECT_EQ(seen_.commands, (std::vector<int>{IDOK, IDCANCEL}));
    MSG other{};
    other.hwnd = parent_;
    other.message = WM_KEYDOWN;
    other.wParam = VK_RETURN;
    EXPECT_FALSE(IsDialogMessageW(dialog, &other)) << "a message for another window";
    DestroyWindow(dialog);
}

TEST_F(DialogTest, ShInitDialogMakesAFullScreenDialogThatFollowsTheScreen) {
    struct Init {
        static BOOL CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG) {
                // SHInitDialog runs while the dialog handles WM_INITDIALOG, and the message then
                // goes on to Recorder like the others.
                SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                                   SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU};
                EXPECT_TRUE(SHInitDialog(&info));
            }
            return Recorder(dialog, message, wParam, lParam);
        }
    };
    Layout l = kWithControls;
    l.controls.clear();  // nothing to take the focus: keys go to the dialog
    auto bytes = Build(l);
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), parent_,
                                             Init::Proc, 0);
    ASSERT_TRUE(dialog);
    Pump();
    // What the full-screen work area leaves free at the top, which the dialog must not cover.
    int top = Height() - GetSystemMetrics(SM_CYFULLSCREEN);
    EXPECT_GT(top, 0);
    RECT r = WindowRect(dialog);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, Width());
    EXPECT_EQ(r.bottom, Height());
    // The template has no WS_VISIBLE and the test never calls ShowWindow, so the dialog came up
    // without either.
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN);
    HWND bar = SHFindMenuBar(dialog);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(GetWindow(bar, GW_CHILD));
    // A hardware key reaches the active dialog.
    keybd_event(0xC1, 0, KEYEVENTF_KEYUP, 0);  // the first hardware button
    ce::probe::RunFor(20);
    Pump();
    // Only the key's release was injected, so WM_KEYUP is the message to look for.
    EXPECT_NE(std::find(seen_.messages.begin(), seen_.messages.end(), UINT(WM_KEYUP)), seen_.messages.end());
    // The screen turns: the dialog fills the new one.
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // Only the fields named here are taken from the structure, so the zeros in the others do not
    // count as a request.
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    ce::probe::RunFor(50);
    Pump();
    r = WindowRect(dialog);
    // Width() and Height() ask the system again at each call, so these are the sizes after the
    // turn.
    EXPECT_EQ(r.right, Width());
    EXPECT_EQ(r.bottom, Height());
    EXPECT_EQ(r.top, Height() - GetSystemMetrics(SM_CYFULLSCREEN));
    // (The ok button is the taskbar's: the About dialog's tests tap it.)
    DestroyWindow(dialog);
    SHINITDLGINFO bad{0, dialog, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&bad));
    EXPECT_FALSE(SHInitDialog(nullptr));
}

}  // namespace
}  // namespace controls_test
