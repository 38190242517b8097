/*
 * Does the chores that device tests share: replacing the device, filling and reading its store and
 * registry, starting programs and threads on it, and emptying the message queue. The store,
 * registry and process helpers go through device(), while Reboot swaps the device_ object itself.
 * InstallModule copies a built binary from the host folder that ModuleFolder picks into the
 * device's store, and fails the test itself if it can't.
 */
#include "tests/support/device_fixture.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "platform/filesys/object_store.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/registry/reg_file.h"

namespace ce::testing {

// A folder fixed at build time wins; otherwise the environment variable is read at run time, and
// without it the current folder is used.
std::filesystem::path ModuleFolder() {
#ifdef WANDERPAD_MODULE_DIR
    return WANDERPAD_MODULE_DIR;
#else
    return std::filesystem::path(std::getenv("WANDERPAD_MODULE_DIR") ? std::getenv("WANDERPAD_MODULE_DIR")
                                                                     : ".");
#endif
}

int PumpMessages() {
    MSG msg;
    int n = 0;
    // Never waits: it stops once the queue is empty, which includes messages posted by the
    // handlers it runs.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++n;
    }
    return n;
}

void DeviceTest::Reboot(DeviceConfig config) {
    // The old device must be gone before the new one is built; the assignment alone would build
    // the new one while the old still lives.
    device_.reset();
    device_ = std::make_unique<Device>(std::move(config));
}

void DeviceTest::InstallModule(const std::string& builtFile, const std::u16string& devicePath) {
    auto source = ModuleFolder() / builtFile;
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(device().Store().PutFile(devicePath, bytes)) << Utf16ToUtf8(devicePath);
}

::testing::AssertionResult DeviceTest::ImportReg(std::string_view text, std::string_view sourceName) {
    auto result = ImportRegText(device().Registry(), text, sourceName);
    if (result.ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error;
}

std::optional<std::string> DeviceTest::ReadDeviceFile(const std::u16string& devicePath) {
    return device().Store().ReadAll(devicePath);
}

bool DeviceTest::PutDeviceFile(const std::u16string& devicePath, std::string_view bytes) {
    return device().Store().PutFile(devicePath, bytes);
}

bool DeviceTest::DeviceFileExists(const std::u16string& devicePath) { return device().Store().Exists(devicePath); }

int DeviceTest::CountProcesses(std::u16string_view exeName) {
    int n = 0;
    for (auto& p : device().Processes().LiveProcesses()) n += p->ExeName() == exeName;
    return n;
}

bool DeviceTest::StartThreadIn(uint32_t processId, std::function<uint32_t()> body) {
    auto process = device().Processes().FindProcess(processId);
    if (!process) return false;
    // The error code is dropped: false covers both an unknown process and a thread that did not
    // start.
    uint32_t error = 0;
    return device().Processes().CreateThread(*process, std::move(body), false, &error) != nullptr;
}

void DeviceTest::RegisterProgram(const std::u16string& devicePath,
                                 std::function<int(const std::u16string&)> program) {
    device().Processes().RegisterBuiltin(devicePath, std::move(program));
}

}  // namespace ce::testing
