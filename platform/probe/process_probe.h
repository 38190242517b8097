// What a test or the runner sees of the device's processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ce::probe {

struct ProcessSnapshot {
    uint32_t id = 0;
    std::u16string exeName;  // the file name without its folder
    bool running = false;    // false once it has exited
};

// The processes the kernel still lists.
std::vector<ProcessSnapshot> Processes();

}  // namespace ce::probe
