// The cursor the device shows. The shell has no pointer, so of all cursors only the wait
// cursor is ever drawn: at the centre of the screen, while it is the current cursor and the
// show count is 0 or more. It lies over the framebuffer as a display driver keeps its cursor
// out of every drawing call: programs draw and read the screen beneath it unchanged, the panel
// shows it on top, and when it goes the panel shows again what lies underneath.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ce/base.h"
#include "platform/gdi/icon.h"

namespace ce {

class ScreenCursor {
public:
    // All with the graphics lock held.
    uint32_t Current() const { return current_; }
    // Makes `cursor` current (0: none); returns the one before.
    uint32_t Set(uint32_t cursor);
    // One show up or one hide down; the new count.
    int Show(bool show);
    int ShowCount() const { return count_; }

    // The wait cursor's handle and image, known once it is first loaded.
    void SetWaitCursor(uint32_t handle, std::shared_ptr<const Icon> image);
    bool Drawn() const { return current_ && current_ == wait_ && count_ >= 0 && image_; }
    // Where it is drawn on a screen of this size (empty while it is not drawn).
    RECT Where(int screenWidth, int screenHeight) const;
    // Lays the cursor over `pixels`, the framebuffer's pixels (0x00RRGGBB) of `area`, row by row.
    void Compose(const RECT& area, int screenWidth, int screenHeight, std::vector<uint32_t>& pixels) const;

private:
    uint32_t current_ = 0;
    int count_ = 0;  // a device with no mouse starts with its cursor allowed
    uint32_t wait_ = 0;
    std::shared_ptr<const Icon> image_;
};

}  // namespace ce
