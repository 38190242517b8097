/*
 * Sorts SDL events by the current mode and hands them to the bridge by two routes: relative
 * motion, buttons and the wheel go straight to Move, Press and Turn, while keys, text, stylus
 * touches and switches become LiveCommands sent through Command. Capture decides whether mouse
 * input counts: without the pointer, a click only takes it. SetMode joins the two modes, lifting
 * what is still held before it switches. A wish to close is only noted in close_, which
 * LiveWindow::Run looks at after the waiting events.
 */
#include "tools/handheld/live_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tools/handheld/names.h"

namespace handheld {

namespace {

// The device's hardware keys on the computer's keyboard.
std::optional<int> DeviceKey(SDL_Keycode key) {
    // F8 to F12 have no case, since HandleKey uses them for the window's own switches. Letters and
    // digits have none either: they reach the device only as SDL_TEXTINPUT characters, so they are
    // not typed twice.
    switch (key) {
        case SDLK_F1: return KeyCode("app1");
        case SDLK_F2: return KeyCode("app2");
        case SDLK_F3: return KeyCode("app3");
        case SDLK_F4: return KeyCode("app4");
        case SDLK_F5: return KeyCode("app5");
        case SDLK_F6: return KeyCode("app6");
        case SDLK_F7: return KeyCode("off");
        case SDLK_UP: return KeyCode("up");
        case SDLK_DOWN: return KeyCode("down");
        case SDLK_LEFT: return KeyCode("left");
        case SDLK_RIGHT: return KeyCode("right");
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode("action");
        case SDLK_ESCAPE: return KeyCode("escape");
        case SDLK_BACKSPACE: return KeyCode("back");
        case SDLK_TAB: return KeyCode("tab");
        case SDLK_DELETE: return KeyCode("delete");
        case SDLK_HOME: return KeyCode("home");
        case SDLK_END: return KeyCode("end");
        case SDLK_PAGEUP: return KeyCode("prior");
        case SDLK_PAGEDOWN: return KeyCode("next");
        default: return std::nullopt;
    }
}

// SDL's buttons as the mouse's: 0 left, 1 right, 2 middle.
int MouseButtonOf(Uint8 button) {
    // SDL numbers the middle button 2 and the right one 3, so its values can't be passed on as
    // they are. Further buttons give -1, which HandleButton drops.
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The next character of UTF-8 text; advances `s`. U+FFFD for a broken sequence.
char32_t NextCharacter(const char*& s) {
    const auto byte = [](const char* p) { return static_cast<unsigned char>(*p); };
    unsigned char c = byte(s++);
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // A continuation byte with no lead byte before it: it has been consumed, so the caller's loop
    // still moves on.
    if (more < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, `more` is 2 and the mask 0x0F
    // leaves 2; the next bytes make it 0x82, then 0x20AC, the euro sign.
    char32_t value = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The byte that breaks the sequence stays unread. It may start the next character, or be
        // the terminating zero on which HandleText's loop has to stop.
        if ((byte(s) & 0xC0) != 0x80) return 0xFFFD;
        value = value << 6 | (byte(s++) & 0x3F);
    }
    return value;
}

}  // namespace

LiveInput::LiveInput(LiveBridge& bridge, int scale) : bridge_(bridge), scale_(scale) {
    // Works only because mode_ already holds its default, Mouse, when the body runs; Capture
    // ignores the request in stylus mode.
    Capture(true);
}

void LiveInput::SetScreen(int width, int height) {
    width_ = width;
    height_ = height;
}

std::string LiveInput::ModeText() const {
    if (mode_ == Mode::Stylus) return "stylus mode";
    return captured_ ? "mouse mode (F11 releases the pointer)" : "mouse mode (click to capture)";
}

void LiveInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            close_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_ = true;
            // The release of a held button may go to another window once the focus is gone, so
            // Capture(false) lifts the buttons now.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && captured_) Capture(false);
            break;
        case SDL_KEYDOWN:
            HandleKey(e, true);
            break;
        case SDL_KEYUP:
            HandleKey(e, false);
            break;
        case SDL_TEXTINPUT:
            HandleText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            HandleButton(e, true);
            break;
        case SDL_MOUSEBUTTONUP:
            HandleButton(e, false);
            break;
        case SDL_MOUSEMOTION:
            HandleMotion(e);
            break;
        case SDL_MOUSEWHEEL:
            if (mode_ == Mode::Mouse && captured_) {
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (notches) bridge_.Turn(notches);
            }
            break;
        default:
            break;
    }
}

void LiveInput::HandleKey(const SDL_Event& e, bool down) {
    const SDL_Keycode key = e.key.keysym.sym;
    const bool repeat = e.key.repeat != 0;
    // Tested before the device's keys, and the release is swallowed along with the press.
    if ((e.key.keysym.mod & KMOD_CTRL) && key == SDLK_q) {
        if (down) close_ = true;
        return;
    }
    if (down && !repeat) {
        switch (key) {
            case SDLK_F8: Command({LiveCommand::Kind::RadioToggle}); return;
            case SDLK_F9: Command({LiveCommand::Kind::MouseToggle}); return;
            case SDLK_F10: SetMode(mode_ == Mode::Mouse ? Mode::Stylus : Mode::Mouse); return;
            case SDLK_F11: Capture(false); return;
            case SDLK_F12: Command({LiveCommand::Kind::Screenshot}); return;
            default: break;
        }
    }
    if (repeat) return;  // the device repeats nothing itself; a held key stays down
    if (auto vk = DeviceKey(key)) {
        LiveCommand c{down ? LiveCommand::Kind::KeyDown : LiveCommand::Kind::KeyUp};
        c.vk = *vk;
        Command(c);
    }
}

void LiveInput::HandleText(const char* utf8) {
    for (const char* s = utf8; *s;) {
        LiveCommand c{LiveCommand::Kind::Text};
        c.ch = NextCharacter(s);
        Command(c);
    }
}

void LiveInput::HandleButton(const SDL_Event& e, bool down) {
    if (mode_ == Mode::Mouse) {
        if (!captured_) {
            if (down) Capture(true);  // this click only takes the pointer
            return;
        }
        const int button = MouseButtonOf(e.button.button);
        if (button >= 0) bridge_.Press(button, down);
        return;
    }
    if (e.button.button != SDL_BUTTON_LEFT) return;
    // Skips a release whose press never became a touch, or whose stylus SetMode has already
    // lifted.
    if (down == stylusDown_) return;
    stylusDown_ = down;
    StylusAt(down ? LiveCommand::Kind::StylusDown : LiveCommand::Kind::StylusUp, e.button.x, e.button.y);
}

void LiveInput::HandleMotion(const SDL_Event& e) {
    if (mode_ == Mode::Mouse) {
        if (captured_ && (e.motion.xrel || e.motion.yrel)) bridge_.Move(e.motion.xrel, e.motion.yrel);
        return;
    }
    if (stylusDown_) StylusAt(LiveCommand::Kind::StylusMove, e.motion.x, e.motion.y);
}

void LiveInput::SetMode(Mode mode) {
    if (mode == mode_) return;
    // In mouse mode HandleButton no longer turns a release into StylusUp, so a stylus still down
    // must be lifted here, before the switch.
    if (stylusDown_) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        StylusAt(LiveCommand::Kind::StylusUp, x, y);
        stylusDown_ = false;
    }
    Capture(false);
    mode_ = mode;
    // Only after mode_ is set, since Capture checks it.
    if (mode_ == Mode::Mouse) Capture(true);
}

void LiveInput::Capture(bool on) {
    if (on && mode_ != Mode::Mouse) return;
    if (!on) bridge_.ReleaseButtons();  // a button held as the pointer leaves goes up
    captured_ = on && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (on && !captured_) {
        // Without the server's raw motion, the pointer held at the window's centre still gives
        // relative motion (accelerated by the desktop, but the mouse works).
        SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
        captured_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    }
    // Reached both on a plain release and when the two attempts to capture failed.
    if (!captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (on && !captured_) std::fprintf(stderr, "handheld: cannot capture the pointer: %s\n", SDL_GetError());
}

void LiveInput::Command(LiveCommand command) {
    // Post comes first in the condition, so each command is still offered after an earlier
    // refusal; refused_ only keeps the message from repeating.
    if (bridge_.Post(command) || refused_) return;
    refused_ = true;
    std::fprintf(stderr, "handheld: input comes faster than the device takes it; some of it was left out\n");
}

void LiveInput::StylusAt(LiveCommand::Kind kind, int windowX, int windowY) {
    LiveCommand c{kind};
    // At scale 3, window x 719 gives device pixel 239. A drag past the edge, say 725, gives 241
    // and is held at 239 on a screen 240 wide. The inner max keeps the upper bound from falling
    // below 0.
    c.x = std::clamp(windowX / scale_, 0, std::max(0, width_ - 1));
    c.y = std::clamp(windowY / scale_, 0, std::max(0, height_ - 1));
    Command(c);
}

}  // namespace handheld
