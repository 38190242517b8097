// Layout coordinates are written for a 240 x 320 screen and scaled by these factors.
#include "app/scale.h"

int xFactor = 0;
int yFactor = 0;

static int FactorFor(int pixels) {
    if (pixels == 240 || pixels == 320) return 1;
    if (pixels == 480 || pixels == 640) return 2;
    // Any other size takes the factor of the nearest class rather than collapsing to 0.
    return pixels >= 400 ? 2 : 1;
}

void UpdateScaleFactors(int width, int height) {
    xFactor = FactorFor(width);
    yFactor = FactorFor(height);
}

int DRAX(int value) {
    return value * xFactor;
}
int DRAY(int value) {
    return value * yFactor;
}
