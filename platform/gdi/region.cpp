/*
 * Narrows clip regions by a rectangle and tests points against them. Both editing functions build
 * a new region piece by piece and swap it in at the end, so the loop never walks a list that is
 * being changed. Disjoint pieces stay disjoint.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace ce {

void Region::PushSpilled(const RECT& r) {
    // True as the seventh rectangle arrives: the six in place must move to the heap first, because
    // begin() reads the heap alone once size_ passes kInline.
    if (size_ == kInline) heap_.assign(inline_.begin(), inline_.end());
    heap_.push_back(r);
    ++size_;
}

void IntersectRegion(Region& region, const RECT& r) {
    Region out;
    for (const RECT& piece : region) {
        RECT i = Intersection(piece, r);
        if (!IsEmptyRect(i)) out.push_back(i);
    }
    region.swap(out);
}

void SubtractRegion(Region& region, const RECT& r) {
    Region out;
    for (const RECT& p : region) {
        RECT i = Intersection(p, r);
        if (IsEmptyRect(i)) {
            out.push_back(p);
            continue;
        }
        // Bands above and below the cut, then what is left and right of it.
        if (p.top < i.top) out.push_back(RECT{p.left, p.top, p.right, i.top});
        if (i.bottom < p.bottom) out.push_back(RECT{p.left, i.bottom, p.right, p.bottom});
        // The side pieces span only the cut's rows, so they never overlap the bands: cutting
        // (2,2)-(4,4) from (0,0)-(10,10) leaves (0,2)-(2,4) and (4,2)-(10,4) here.
        if (p.left < i.left) out.push_back(RECT{p.left, i.top, i.left, i.bottom});
        if (i.right < p.right) out.push_back(RECT{i.right, i.top, p.right, i.bottom});
    }
    region.swap(out);
}

bool RegionContains(const Region& region, int x, int y) {
    for (const RECT& r : region)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

}  // namespace ce
