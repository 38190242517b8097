// A fresh throwaway device on the virtual clock for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

    // The device as a suite of the product sees it from outside: .reg text applied to the
    // registry (failing with the importer's message), files of the object store by device
    // path, and the processes that run.
    ::testing::AssertionResult ImportReg(std::string_view text, std::string_view sourceName = "test.reg");
    std::optional<std::string> ReadDeviceFile(const std::u16string& devicePath);
    bool PutDeviceFile(const std::u16string& devicePath, std::string_view bytes);
    bool DeviceFileExists(const std::u16string& devicePath);
    int CountProcesses(std::u16string_view exeName);
    // Starts a thread running `body` in a process already running; false when there is none.
    bool StartThreadIn(uint32_t processId, std::function<uint32_t()> body);
    // Makes `devicePath` a program of the device whose main body is `program`.
    void RegisterProgram(const std::u16string& devicePath, std::function<int(const std::u16string&)> program);

private:
    std::unique_ptr<Device> device_;
};

// Handles everything waiting for the calling device thread, as a message loop would; the
// number of messages handled.
int PumpMessages();

// The folder with the project's built device modules.
std::filesystem::path ModuleFolder();

}  // namespace ce::testing
