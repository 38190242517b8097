// keybd_event: the device's keys. Presses go to the focus window of the foreground window's
// thread (the foreground window itself when nothing has the focus); the power key suspends
// the device instead. TranslateMessage turns presses of character keys into WM_CHAR.
#include "platform/gwes/keyboard.h"

#include "ce/user.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

using namespace ce;

namespace ce {

namespace {

// The generic key that a left or right modifier key also presses.
int GenericOf(int vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return 0;
    }
}

}  // namespace

bool KeyState::Apply(int vk, bool up) {
    vk &= 0xFF;
    bool wasDown = down[vk];
    down[vk] = !up;
    if (!up && !wasDown) toggled[vk] = !toggled[vk];
    if (int generic = GenericOf(vk)) down[generic] = !up;
    return wasDown;
}

short KeyState::Get(int vk) const {
    if (vk < 0 || vk > 255) return 0;
    return static_cast<short>((down[vk] ? 0x8000 : 0) | (toggled[vk] ? 1 : 0));
}

}  // namespace ce

namespace {

// The character a key press types on the device's US layout, 0 for keys that type none.
WCHAR CharacterOf(int vk, bool shift, bool caps, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return static_cast<WCHAR>(vk - 'A' + 1);
        return static_cast<WCHAR>((shift != caps) ? vk : vk + 32);
    }
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<WCHAR>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>(u'0' + (vk - VK_NUMPAD0));
    struct Pair {
        int vk;
        WCHAR plain, shifted;
    };
    static const Pair kKeys[] = {
        {VK_SPACE, u' ', u' '},     {VK_RETURN, u'\r', u'\r'},  {VK_BACK, u'\b', u'\b'},
        {VK_TAB, u'\t', u'\t'},     {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, u'*', u'*'},
        {VK_ADD, u'+', u'+'},       {VK_SUBTRACT, u'-', u'-'},  {VK_DECIMAL, u'.', u'.'},
        {VK_DIVIDE, u'/', u'/'},    {VK_OEM_1, u';', u':'},     {VK_OEM_PLUS, u'=', u'+'},
        {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'},
        {VK_OEM_2, u'/', u'?'},     {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},
        {VK_OEM_5, u'\\', u'|'},    {VK_OEM_6, u']', u'}'},     {VK_OEM_7, u'\'', u'"'},
    };
    for (const Pair& p : kKeys)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    return 0;
}

}  // namespace

namespace ce {

namespace {

// With the lock held: the window that key presses go to now.
std::shared_ptr<Window> KeyTarget(WindowSystem& ws) {
    auto fg = ws.Find(ws.foreground);
    if (!fg) return nullptr;
    auto q = ws.QueueIfAny(fg->threadId);
    auto target = q && q->focus ? ws.Find(q->focus) : nullptr;
    return target ? target : fg;
}

bool IsNumberPad(int vk) {
    return vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
}

}  // namespace

bool KeyForCharacter(char16_t c, int* vk, bool* shift) {
    // The main block before the number pad, and a plain key before a shifted one.
    for (bool pad : {false, true})
        for (bool shifted : {false, true})
            for (int k = 1; k < 256; ++k) {
                if (IsNumberPad(k) != pad || CharacterOf(k, shifted, false, false) != c) continue;
                *vk = k;
                *shift = shifted;
                return true;
            }
    return false;
}

bool PostCharacter(char16_t c) {
    auto& ws = Gwes();
    uint32_t hwnd = 0;
    {
        auto lock = ws.Lock();
        auto target = KeyTarget(ws);
        if (!target) return false;
        hwnd = target->handle;
        ws.PostInput(*target, WM_CHAR, c, 1, ws.stylus.pos);
    }
    ws.Dev().TraceLog().Record("character", {{"code", static_cast<int>(c)}, {"hwnd", hwnd}});
    return true;
}

}  // namespace ce

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR) {
    auto& ws = Gwes();
    Device& device = ws.Dev();
    device.TraceLog().Record("keybd_event", {{"vk", vk}, {"scan", scan}, {"flags", flags}});
    bool up = (flags & KEYEVENTF_KEYUP) != 0;
    if (vk == VK_OFF) {
        if (!up) device.TraceLog().Record("power", {{"op", "suspend"}});
        return;  // the power key never reaches a program
    }
    auto lock = ws.Lock();
    bool wasDown = ws.keys.Apply(vk, up);
    auto target = KeyTarget(ws);
    if (!target) return;
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (flags & KEYEVENTF_EXTENDEDKEY) lParam |= 1 << 24;
    if (wasDown || up) lParam |= 1 << 30;
    if (up) lParam |= static_cast<LPARAM>(1u << 31);
    lParam = static_cast<LPARAM>(static_cast<uint32_t>(lParam));
    ws.PostInput(*target, up ? WM_KEYUP : WM_KEYDOWN, vk, lParam, ws.stylus.pos);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_SYSKEYDOWN &&
        msg->message != WM_SYSKEYUP)
        return FALSE;
    if (msg->message != WM_KEYDOWN) return TRUE;
    auto& ws = Gwes();
    auto lock = ws.Lock();
    int vk = static_cast<int>(msg->wParam & 0xFF);
    const KeyState& keys = ws.OwnQueue()->keys;  // as they were when this key was pressed
    WCHAR c = CharacterOf(vk, keys.down[VK_SHIFT], keys.toggled[VK_CAPITAL], keys.down[VK_CONTROL]);
    if (c) {
        MSG ch = ws.MakeMsg(msg->hwnd.value, WM_CHAR, c, msg->lParam, msg->pt);
        ws.Post(*ws.OwnQueue(), ch);
    }
    return TRUE;
}

// The calling thread's view: the keys as of the last key message it took from its queue.
SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return ws.OwnQueue()->keys.Get(vk);
}

// The keys (and the stylus and buttons) as they are at this moment.
SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    auto& ws = Gwes();
    auto lock = ws.Lock();
    bool down = ws.keys.down[vk] || (vk == VK_LBUTTON && ws.stylus.down) ||
                (vk == VK_RBUTTON && ws.stylus.rightDown) || (vk == VK_MBUTTON && ws.stylus.middleDown);
    return static_cast<SHORT>(down ? 0x8000 : 0);
}
