// Fixtures that run their tests on devices of several screen sizes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/device_fixture.h"

namespace ce::testing {

using ScreenSize = std::pair<int, int>;  // width, height in pixels

// `config` with a screen of `width` by `height` pixels.
DeviceConfig WithScreen(int width, int height, DeviceConfig config = {});

// Runs each test of `Fixture` (a DeviceTest) on a device whose screen is the test's parameter.
template <class Fixture>
class ScreenSizeTest : public Fixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    DeviceConfig Config() override {
        return WithScreen(this->GetParam().first, this->GetParam().second, Fixture::Config());
    }
};

// The device's portrait screens: QVGA and VGA.
inline auto PortraitScreens() {
    return ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640});
}

// "240x320": the name of a test instance for its screen.
std::string ScreenName(const ::testing::TestParamInfo<ScreenSize>& info);

}  // namespace ce::testing
