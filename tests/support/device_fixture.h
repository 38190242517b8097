// A fresh throwaway device on the virtual clock for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/device.h"
#include "platform/probe/probe.h"

namespace ce::testing {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = std::make_unique<Device>(Config()); }
    void TearDown() override { device_.reset(); }
    virtual DeviceConfig Config() { return {}; }

    Device& device() { return *device_; }
    // Boots the device again on the same folder (what a restart of the host program does).
    void Reboot(DeviceConfig config);

    // Copies a module built by the project (a file in the build's modules folder) into the
    // device's object store.
    void InstallModule(const std::string& builtFile, const std::u16string& devicePath);

private:
    std::unique_ptr<Device> device_;
};

// Handles everything waiting for the calling device thread, as a message loop would; the
// number of messages handled.
int PumpMessages();

// The folder with the project's built device modules.
std::filesystem::path ModuleFolder();

}  // namespace ce::testing
