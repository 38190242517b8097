// The screen: its size in the current orientation, the orientation itself and the sizes the
// shell derives from it (taskbar, caption, scroll bars), doubled on a VGA-class screen.
#pragma once

#include <cstdint>

namespace ce {

class Display {
public:
    Display(int naturalWidth, int naturalHeight)
        : naturalWidth_(naturalWidth), naturalHeight_(naturalHeight) {}

    int Width() const { return Rotated() ? naturalHeight_ : naturalWidth_; }
    int Height() const { return Rotated() ? naturalWidth_ : naturalHeight_; }
    uint32_t Orientation() const { return orientation_; }
    // 2 when the short side has 480 pixels or more (the VGA devices), 1 otherwise.
    int Scale() const {
        return (naturalWidth_ < naturalHeight_ ? naturalWidth_ : naturalHeight_) >= 480 ? 2 : 1;
    }
    int TaskbarHeight() const { return 26 * Scale(); }
    int Dpi() const { return 96 * Scale(); }

    static bool IsValidOrientation(uint32_t o) { return o == 0 || o == 1 || o == 2 || o == 4; }
    // The caller checked the value.
    void SetOrientation(uint32_t o) { orientation_ = o; }

private:
    bool Rotated() const { return orientation_ == 1 || orientation_ == 4; }  // DMDO_90, DMDO_270

    int naturalWidth_;
    int naturalHeight_;
    uint32_t orientation_ = 0;
};

}  // namespace ce
