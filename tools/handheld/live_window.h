// The live window: the device's screen scaled up pixel for pixel, repainted when the device
// draws, with the mode, the device time and pointer service in its title. It runs on the
// host's main thread and waits for the device only through the bridge.
#pragma once

#include <memory>
#include <string>

#include "tools/handheld/live_bridge.h"

struct SDL_Window;

namespace handheld {

class LiveWindow {
public:
    // Nothing, with `error` set, when no window can be opened.
    static std::unique_ptr<LiveWindow> Open(int width, int height, int scale, std::string* error);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Shows the device and passes the person's input on until the window is closed and the
    // device thread has ended.
    void Run(LiveBridge& bridge);

private:
    LiveWindow(SDL_Window* window, int scale) : window_(window), scale_(scale) {}
    void Paint(const LiveFrame& frame);
    std::string Title(const LiveStatus& status, const std::string& mode, bool closing) const;

    SDL_Window* window_;
    int scale_;
};

}  // namespace handheld
