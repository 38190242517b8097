// The live window's input: the computer's mouse, keyboard and typed text, turned into what
// the device gets. In mouse mode the pointer is captured and drives the Bluetooth mouse; in
// stylus mode a press, drag and release in the window touch the screen at that pixel.
#pragma once

#include <string>

#include "tools/handheld/live_bridge.h"

union SDL_Event;

namespace handheld {

class LiveInput {
public:
    enum class Mode { Mouse, Stylus };

    LiveInput(LiveBridge& bridge, int scale);

    void Handle(const SDL_Event& event);
    // The device's screen as the window shows it now, for the stylus.
    void SetScreen(int width, int height);
    bool CloseRequested() const { return close_; }
    // For the title: "mouse mode, captured", "stylus mode" ...
    std::string ModeText() const;

private:
    void HandleKey(const SDL_Event& event, bool down);
    void HandleText(const char* utf8);
    void HandleButton(const SDL_Event& event, bool down);
    void HandleMotion(const SDL_Event& event);
    void SetMode(Mode mode);
    void Capture(bool on);
    void Command(LiveCommand command);
    void StylusAt(LiveCommand::Kind kind, int windowX, int windowY);

    LiveBridge& bridge_;
    int scale_;
    int width_ = 240, height_ = 320;
    Mode mode_ = Mode::Mouse;
    bool captured_ = false;
    bool stylusDown_ = false;
    bool close_ = false;
    bool refused_ = false;  // said once that input came faster than the device takes it
};

}  // namespace handheld
