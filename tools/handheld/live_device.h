// The device's side of the live window, on the device thread: carries out what the person
// does (the mouse's reports at its own pace, stylus, keys, the switches, screenshots) and
// hands the screen and the title's facts to the window, until the window closes. What the
// person did before closing still reaches the device before it shuts down.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/handheld/live_bridge.h"

namespace ce::probe {
class DeviceSession;
}

namespace handheld {

class LiveDevice {
public:
    LiveDevice(LiveBridge& bridge, std::filesystem::path out, bool quiet);

    void Run(ce::probe::DeviceSession& session);

private:
    void Apply(const LiveCommand& command);
    void Stylus(uint32_t flags, int x, int y);
    void Type(char32_t ch);
    void Screenshot();
    // One report when the mouse may send again; true when one left.
    bool SendReport();
    // Sends everything the feed holds and lets the device take it in.
    void Drain();
    void PublishScreen();
    void PublishStatus();
    bool ServiceRuns() const;

    LiveBridge& bridge_;
    std::filesystem::path out_;
    bool quiet_;
    ce::probe::DeviceSession* session_ = nullptr;
    uint64_t nextReport_ = 0;  // device time from which the mouse may report again
    uint64_t seenWrites_ = UINT64_MAX;
    uint64_t nextGrab_ = 0;     // a full look at the screen now and then, whatever the counters say
    uint64_t nextService_ = 0;  // when to look at the program's page again
    bool service_ = false;
    int screenshots_ = 0;
    std::vector<uint32_t> shown_;
    int shownWidth_ = 0, shownHeight_ = 0;
};

}  // namespace handheld
