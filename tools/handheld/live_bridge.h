// What the live window and the device thread hand each other: the person's input one way
// (the mouse's motion merged into reports, stylus and key commands in order), the screen and
// the title's facts the other. Either side only ever waits for the bridge's own lock, never
// for the other side, so the window stays responsive however busy the device is.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "tools/handheld/mouse_feed.h"

namespace handheld {

struct LiveCommand {
    enum class Kind {
        StylusDown,   // x, y: device pixels
        StylusMove,
        StylusUp,
        KeyDown,      // vk
        KeyUp,
        Text,         // ch: one character, typed on the device's keys
        RadioToggle,  // the Bluetooth switch
        MouseToggle,  // the mouse switched on and in range, or off
        Screenshot,
    };
    Kind kind = Kind::Screenshot;
    int x = 0, y = 0;
    int vk = 0;
    char32_t ch = 0;
};

struct LiveFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
    uint64_t serial = 0;           // grows with every published frame
};

struct LiveStatus {
    bool booted = false;
    uint64_t deviceMs = 0;
    bool service = false;  // TarnbitTray's pointer service runs
    bool radioOn = false;
    bool mouseOn = true;
    bool ended = false;  // the device has shut down and the output is written
};

class LiveBridge {
public:
    // Commands beyond this wait nowhere: Post refuses them (a burst no hand makes).
    static constexpr size_t kMaxCommands = 4096;

    // --- The window's side ---------------------------------------------------------------
    void Move(int dx, int dy);
    void Turn(int notches);
    void Press(int button, bool pressed);
    void ReleaseButtons();
    // False when the queue is full. A stylus move replaces a move still waiting behind it.
    bool Post(const LiveCommand& command);
    void RequestStop();
    // Copies the newest frame into `into` when it is newer than what `into` holds.
    bool TakeFrame(LiveFrame& into) const;
    LiveStatus Status() const;

    // --- The device's side ---------------------------------------------------------------
    bool StopRequested() const;
    std::vector<LiveCommand> TakeCommands();
    std::optional<FeedReport> NextReport();
    bool FeedIdle() const;
    void Publish(LiveFrame frame);
    void Publish(const LiveStatus& status);

private:
    mutable std::mutex mutex_;
    MouseFeed feed_;
    std::deque<LiveCommand> commands_;
    bool stop_ = false;
    LiveFrame frame_;
    LiveStatus status_;
};

}  // namespace handheld
