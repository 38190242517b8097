// A device context: a handle-table object naming what it draws on — the screen, or a
// window's client area. Drawing state is added here as the drawing functions arrive.
#pragma once

#include <cstdint>

#include "platform/kernel/handle_table.h"

namespace ce {

class DeviceContext : public KernelObject {
public:
    DeviceContext(uint32_t window, uint32_t process) : window_(window), process_(process) {}
    const char* Kind() const override { return "dc"; }

    bool IsScreen() const { return window_ == 0; }
    uint32_t Window() const { return window_; }
    uint32_t Process() const { return process_; }

private:
    uint32_t window_;  // 0 for the screen
    uint32_t process_;
};

}  // namespace ce
