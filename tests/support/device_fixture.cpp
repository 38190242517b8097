#include "tests/support/device_fixture.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "platform/filesys/object_store.h"

namespace ce::testing {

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
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++n;
    }
    return n;
}

void DeviceTest::Reboot(DeviceConfig config) {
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

}  // namespace ce::testing
