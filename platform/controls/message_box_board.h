// The message boxes open on the device and the answers queued for boxes still to come, so
// that the probe can answer what a user would tap. Guarded by the kernel lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ce {

struct OpenMessageBox {
    uint32_t hwnd = 0;
    uint32_t owner = 0;  // the top-level window it disables, 0 for none
    uint32_t threadId = 0;
    std::u16string text;
    std::u16string caption;
    uint32_t style = 0;
    std::vector<int> buttons;  // IDOK, IDCANCEL, ... left to right
    int answer = 0;
    bool answered = false;

    bool Offers(int id) const {
        for (int b : buttons)
            if (b == id) return true;
        return false;
    }
};

class MessageBoxBoard {
public:
    std::vector<std::shared_ptr<OpenMessageBox>> open;  // in the order they were shown
    std::deque<int> queued;                             // answers for boxes to come, in order
};

}  // namespace ce
