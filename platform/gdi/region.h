// A clipping region: disjoint rectangles (right and bottom exclusive) in one surface's
// coordinates. Drawing touches a pixel only when one of the rectangles holds it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "ce/base.h"

namespace ce {

// The few rectangles of a common region (a whole screen, a window less a child or two) stay
// in place; only a region cut into more pieces takes heap memory.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) { push_back(r); }
    // Copies only the rectangles in use.
    Region(const Region& other) : size_(other.size_), heap_(other.heap_) {
        if (!spilled()) std::copy(other.inline_.begin(), other.inline_.begin() + size_, inline_.begin());
    }
    Region& operator=(const Region& other) {
        if (this == &other) return *this;
        size_ = other.size_;
        heap_ = other.heap_;
        if (!spilled()) std::copy(other.inline_.begin(), other.inline_.begin() + size_, inline_.begin());
        return *this;
    }
    Region(Region&& other) noexcept : size_(other.size_), heap_(std::move(other.heap_)) {
        if (!spilled()) std::copy(other.inline_.begin(), other.inline_.begin() + size_, inline_.begin());
        other.size_ = 0;
        other.heap_.clear();
    }
    Region& operator=(Region&& other) noexcept {
        if (this == &other) return *this;
        size_ = other.size_;
        heap_ = std::move(other.heap_);
        if (!spilled()) std::copy(other.inline_.begin(), other.inline_.begin() + size_, inline_.begin());
        other.size_ = 0;
        other.heap_.clear();
        return *this;
    }

    const RECT* begin() const { return spilled() ? heap_.data() : inline_.data(); }
    const RECT* end() const { return begin() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const RECT& operator[](size_t i) const { return begin()[i]; }

    void clear() {
        size_ = 0;
        heap_.clear();
    }
    void push_back(const RECT& r) {
        if (size_ < kInline) [[likely]] {
            inline_[size_++] = r;
            return;
        }
        PushSpilled(r);
    }
    void swap(Region& other) noexcept {
        Region taken(std::move(other));
        other = std::move(*this);
        *this = std::move(taken);
    }
    friend bool operator==(const Region& a, const Region& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
                   return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
               });
    }

private:
    static constexpr size_t kInline = 6;
    bool spilled() const { return size_ > kInline; }
    void PushSpilled(const RECT& r);  // out of line: a region in many pieces is rare

    std::array<RECT, kInline> inline_;  // the first size_ are in use, unless spilled
    size_t size_ = 0;
    std::vector<RECT> heap_;  // every rectangle, once there are more than kInline
};

// Inline: every drawing call asks them for each piece of its clip.
inline bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// Empty (all zero) when they do not meet.
inline RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return IsEmptyRect(r) ? RECT{} : r;
}
// Keeps only what lies inside `r`.
void IntersectRegion(Region& region, const RECT& r);
// Takes `r` out of the region; each rectangle it cuts leaves at most four pieces.
void SubtractRegion(Region& region, const RECT& r);
bool RegionContains(const Region& region, int x, int y);

}  // namespace ce
