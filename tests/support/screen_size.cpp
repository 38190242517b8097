/*
 * Builds a device configuration for a given screen size and a test-name suffix, leaving the
 * configuration's other settings as passed in.
 */
#include "tests/support/screen_size.h"

namespace ce::testing {

DeviceConfig WithScreen(int width, int height, DeviceConfig config) {
    config.screenWidth = width;
    config.screenHeight = height;
    return config;
}

std::string ScreenName(const ::testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

}  // namespace ce::testing
