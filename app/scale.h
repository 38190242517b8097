// Resolution factors: layout coordinates are written for a 240 x 320 screen.
#pragma once

void UpdateScaleFactors(int width, int height);
int DRAX(int value);
int DRAY(int value);
