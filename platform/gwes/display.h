// The screen: its size in the current orientation, the orientation itself and the sizes the
// shell derives from it (taskbar, caption, scroll bars), doubled on a VGA-class screen.
#pragma once

#include <atomic>
#include <cstdint>

namespace ce {

class Display {
public:
    Display(int naturalWidth, int naturalHeight)
        : naturalWidth_(naturalWidth), naturalHeight_(naturalHeight) {}
    Display(const Display& other)
        : naturalWidth_(other.naturalWidth_),
          naturalHeight_(other.naturalHeight_),
          orientation_(other.Orientation()) {}
    Display& operator=(const Display& other) {
        naturalWidth_ = other.naturalWidth_;
        naturalHeight_ = other.naturalHeight_;
        SetOrientation(other.Orientation());
        return *this;
    }

    // Both sides from one reading of the orientation, so they always agree.
    struct Extent {
        int width, height;
    };
    Extent Size() const {
        return Rotated() ? Extent{naturalHeight_, naturalWidth_} : Extent{naturalWidth_, naturalHeight_};
    }
    int Width() const { return Size().width; }
    int Height() const { return Size().height; }
    uint32_t Orientation() const { return orientation_.load(std::memory_order_relaxed); }
    // 2 when the short side has 480 pixels or more (the VGA devices), 1 otherwise.
    int Scale() const {
        return (naturalWidth_ < naturalHeight_ ? naturalWidth_ : naturalHeight_) >= 480 ? 2 : 1;
    }
    int TaskbarHeight() const { return 26 * Scale(); }
    int Dpi() const { return 96 * Scale(); }

    static bool IsValidOrientation(uint32_t o) { return o == 0 || o == 1 || o == 2 || o == 4; }
    // The caller checked the value.
    void SetOrientation(uint32_t o) { orientation_.store(o, std::memory_order_relaxed); }

private:
    bool Rotated() const {
        uint32_t o = Orientation();
        return o == 1 || o == 4;
    }  // DMDO_90, DMDO_270

    int naturalWidth_;
    int naturalHeight_;
    // Changed under the kernel lock; the screen's contexts read the size without it.
    std::atomic<uint32_t> orientation_{0};
};

}  // namespace ce
