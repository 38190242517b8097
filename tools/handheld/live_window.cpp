#include "tools/handheld/live_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/handheld/live_input.h"

// SDL opens the session bus's library at its start, and that library keeps a block of its own
// until the process ends; the leak checker of a sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// It keeps quiet about using that suppression as the run ends: the runner's output is its own.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace handheld {

namespace {

constexpr Uint32 kEventWaitMs = 10;  // the longest the window sleeps between looks at the device

std::string DeviceTime(uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(ms / 60000),
                  static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms / 100 % 10));
    return text;
}

}  // namespace

std::unique_ptr<LiveWindow> LiveWindow::Open(int width, int height, int scale, std::string* error) {
    // Raw relative motion, as the computer's mouse sends it, without the desktop's acceleration.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
    // The window's pixels go straight to the display: no OpenGL in between, and no session bus
    // to keep the screen saver away.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The display the person sees, or an error: left to itself, SDL falls back on a window that
    // shows nowhere when the display does not answer (unless the person chose a driver).
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string display;
    if (!chosen || !*chosen) {
        const bool onX = x && *x;
        display = onX ? std::string(" on DISPLAY=") + x : std::string(" on WAYLAND_DISPLAY=") + (wayland ? wayland : "");
        // Over the environment's variable too, which SDL would read even when empty.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, onX ? "x11" : "wayland", SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError() + display;
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("Wanderpad handheld", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width * scale, height * scale, 0);
    if (!window) {
        *error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<LiveWindow>(new LiveWindow(window, scale));
}

LiveWindow::~LiveWindow() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void LiveWindow::Run(LiveBridge& bridge) {
    LiveInput input(bridge, scale_);
    LiveFrame frame;
    std::string title;
    bool closing = false;
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kEventWaitMs)) {
            do {
                if (!closing) input.Handle(e);
                // Shown again, or given its new size once the screen turned: the last frame once more.
                if (e.type == SDL_WINDOWEVENT && frame.serial &&
                    (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                    Paint(frame);
            } while (SDL_PollEvent(&e));
        }
        if (input.CloseRequested() && !closing) {
            closing = true;
            SDL_SetRelativeMouseMode(SDL_FALSE);
            bridge.RequestStop();
        }
        const LiveStatus status = bridge.Status();
        if (status.ended) return;
        if (bridge.TakeFrame(frame)) {
            input.SetScreen(frame.width, frame.height);
            Paint(frame);
        }
        std::string now = Title(status, input.ModeText(), closing);
        if (now != title) {
            title = now;
            SDL_SetWindowTitle(window_, title.c_str());
        }
    }
}

void LiveWindow::Paint(const LiveFrame& frame) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != frame.width * scale_ || h != frame.height * scale_)
        SDL_SetWindowSize(window_, frame.width * scale_, frame.height * scale_);  // the screen turned
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const int width = std::min(surface->w / scale_, frame.width);
    const int height = std::min(surface->h / scale_, frame.height);
    std::vector<Uint32> mapped(frame.pixels.size());
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const uint32_t p = frame.pixels[i];
        mapped[i] = SDL_MapRGB(surface->format, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
        // Nearest neighbour: each device pixel becomes a square of scale × scale.
        for (int y = 0; y < height * scale_; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            const Uint32* source = &mapped[static_cast<size_t>(y / scale_) * frame.width];
            for (int x = 0; x < width * scale_; ++x) row[x] = source[x / scale_];
        }
        SDL_UnlockSurface(surface);
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                SDL_Rect square{x * scale_, y * scale_, scale_, scale_};
                SDL_FillRect(surface, &square, mapped[static_cast<size_t>(y) * frame.width + x]);
            }
    }
    SDL_UpdateWindowSurface(window_);
}

std::string LiveWindow::Title(const LiveStatus& status, const std::string& mode, bool closing) const {
    std::string title = "Wanderpad handheld - ";
    if (closing) return title + "closing: the device shuts down";
    if (!status.booted) return title + "booting";
    title += mode + " - device " + DeviceTime(status.deviceMs);
    title += status.service ? " - service on" : " - service off";
    if (!status.radioOn) title += " - Bluetooth off";
    if (!status.mouseOn) title += " - mouse off";
    return title;
}

}  // namespace handheld
