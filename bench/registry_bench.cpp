// Registry costs through the API on a device whose hive is a file, as on a real boot.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/device.h"

namespace {

// A booted device on a folder of its own, removed afterwards.
class BenchDevice {
public:
    BenchDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wanderpad-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        ce::DeviceConfig config;
        config.folder = folder_;
        device_ = std::make_unique<ce::Device>(config);
    }
    ~BenchDevice() {
        device_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<ce::Device> device_;
};

HKEY CreateKey(const char16_t* path) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

// What the settings store does per setting: open the key, read a value, close it.
void BM_OpenQueryClose(benchmark::State& state) {
    BenchDevice device;
    HKEY key = CreateKey(u"\\Software\\Halvern\\Wanderpad\\1");
    DWORD value = 7;
    RegSetValueExW(key, u"NumVal", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    RegCloseKey(key);
    for (auto _ : state) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Halvern\\Wanderpad\\1", 0, 0, &k) !=
            ERROR_SUCCESS)
            state.SkipWithError("open failed");
        DWORD v = 0, cb = 4, type = 0;
        RegQueryValueExW(k, u"NumVal", nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb);
        benchmark::DoNotOptimize(v);
        RegCloseKey(k);
    }
}
BENCHMARK(BM_OpenQueryClose);

// What paired-device discovery does: walk every subkey of one key by index.
void BM_EnumKeys100(benchmark::State& state) {
    BenchDevice device;
    HKEY parent = CreateKey(u"Software\\Microsoft\\Bluetooth\\Device\\HID");
    for (int i = 0; i < 100; ++i) {
        std::u16string name = u"Software\\Microsoft\\Bluetooth\\Device\\HID\\00a0c6" +
                              std::u16string(1, u'a' + i % 26) + std::u16string(1, u'a' + i / 26);
        RegCloseKey(CreateKey(name.c_str()));
    }
    for (auto _ : state) {
        WCHAR name[64];
        DWORD index = 0;
        for (;; ++index) {
            DWORD cch = 64;
            if (RegEnumKeyExW(parent, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
        }
        if (index != 100) state.SkipWithError("wrong subkey count");
    }
    state.SetItemsProcessed(state.iterations() * 100);
    RegCloseKey(parent);
}
BENCHMARK(BM_EnumKeys100);

// One committed write: what a settings save costs per value (the disk sync dominates).
void BM_SetValueCommitted(benchmark::State& state) {
    BenchDevice device;
    HKEY key = CreateKey(u"\\Software\\Halvern\\Wanderpad\\Speed");
    DWORD value = 0;
    for (auto _ : state) {
        ++value;
        RegSetValueExW(key, u"NumVal", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_SetValueCommitted);

}  // namespace
