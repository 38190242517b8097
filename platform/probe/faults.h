// Faults on demand: the probe arms a named platform call to fail, so that every failure
// path of a program can be exercised as it is written.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ce {

// Names of the injectable faults.
namespace fault {
inline constexpr std::string_view kRegistryOpen = "registry.open";    // RegOpenKeyExW, RegCreateKeyExW
inline constexpr std::string_view kRegistryWrite = "registry.write";  // RegSetValueExW
inline constexpr std::string_view kFileOpen = "file.open";            // CreateFileW, _wfopen
inline constexpr std::string_view kAlloc = "alloc";                   // LocalAlloc, HeapAlloc, malloc-like
inline constexpr std::string_view kLibraryLoad = "library.load";      // LoadLibraryW
inline constexpr std::string_view kThreadCreate = "thread.create";    // CreateThread
}  // namespace fault

class FaultPlan {
public:
    // The next `count` calls fail; a negative count makes every call fail until cleared.
    void FailNext(std::string_view name, int count = 1);
    // The next `skip` calls succeed, then `count` fail.
    void FailAfter(std::string_view name, int skip, int count = 1);
    void Clear(std::string_view name);
    void ClearAll();
    // True when this call must fail; consumes one armed failure. Inline: nearly every call
    // asks, and with nothing armed the answer is one load.
    bool Hit(std::string_view name) {
        if (!armed_.load(std::memory_order_acquire)) [[likely]]
            return false;
        return HitArmed(name);
    }

private:
    bool HitArmed(std::string_view name);

    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::map<std::string, int, std::less<>> remaining_;
    std::map<std::string, int, std::less<>> skipping_;
};

}  // namespace ce
