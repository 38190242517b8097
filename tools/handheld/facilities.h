// What the runner asks of the device's screen and message boxes. Each returns "" when done
// (or, for a pixel, when it has the colour), else why not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace handheld {

std::string SaveScreenshot(const std::filesystem::path& png);
std::string CheckPixel(int x, int y, uint32_t rgb);
// The next message box any program shows is answered with this button (IDOK...).
std::string QueueMessageBoxAnswer(int button);

}  // namespace handheld
