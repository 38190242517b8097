// `handheld live [SCENARIO]`: the simulated handheld in a window, on real time, driven by a
// person. A scenario's lines up to its first mouse, stylus or key step set the device up;
// without one the default device boots and TarnbitTray starts, as after a fresh install.
#pragma once

#include <filesystem>

namespace handheld {

struct LiveOptions {
    std::filesystem::path scenario;  // empty: the default device
    std::filesystem::path out;
    std::filesystem::path image;
    int scale = 2;
    bool quiet = false;
};

// The exit status: 0 when the run ended cleanly, 1 when a set-up step could not be carried
// out, 2 when the scenario is malformed or no window can be opened.
int RunLive(const LiveOptions& options);

}  // namespace handheld
