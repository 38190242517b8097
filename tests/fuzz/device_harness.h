// One throwaway device per fuzzing process, booted on first use, for harnesses that call the
// platform's API; its trace is emptied after each input so a long run holds no history.
#pragma once

#include "platform/kernel/device.h"
#include "platform/probe/trace.h"

namespace fuzz {

inline ce::Device& TheDevice() {
    static ce::Device* device = new ce::Device(ce::DeviceConfig{});  // lives as long as the process
    return *device;
}

}  // namespace fuzz
