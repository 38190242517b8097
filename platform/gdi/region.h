// A clipping region: disjoint rectangles (right and bottom exclusive) in one surface's
// coordinates. Drawing touches a pixel only when one of the rectangles holds it.
#pragma once

#include <vector>

#include "ce/base.h"

namespace ce {

using Region = std::vector<RECT>;

RECT Intersection(const RECT& a, const RECT& b);  // empty (all zero) when they do not meet
bool IsEmptyRect(const RECT& r);
// Keeps only what lies inside `r`.
void IntersectRegion(Region& region, const RECT& r);
// Takes `r` out of the region; each rectangle it cuts leaves at most four pieces.
void SubtractRegion(Region& region, const RECT& r);
bool RegionContains(const Region& region, int x, int y);

}  // namespace ce
