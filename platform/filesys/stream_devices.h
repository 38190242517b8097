// Stream devices: names of three letters, a digit and a colon ("COM1:", "BHI0:") open a
// driver instead of a file. A driver registers an opener for its prefix; CreateFileW asks
// it for a device object, which then answers DeviceIoControl, ReadFile and WriteFile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ce/base.h"
#include "platform/kernel/handle_table.h"

namespace ce {

class StreamDevice : public KernelObject {
public:
    const char* Kind() const override { return "device"; }
    // On failure return FALSE after SetLastError, as the device's drivers do.
    virtual BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                           DWORD* returned) = 0;
    virtual BOOL Read(void* buffer, DWORD size, DWORD* read);
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* written);
};

// A stream device name split into its prefix ("BHI", upper case) and index (0..9).
struct StreamDeviceName {
    std::u16string prefix;
    unsigned index = 0;
};
// Empty when `name` is not of the form three letters, one digit, colon.
std::optional<StreamDeviceName> ParseStreamDeviceName(std::u16string_view name);

class StreamDeviceRegistry {
public:
    // Returns the opened device, or null with *error set (ERROR_FILE_NOT_FOUND for an index
    // the driver does not serve).
    using Opener = std::function<std::shared_ptr<StreamDevice>(unsigned index, DWORD access, DWORD share,
                                                               DWORD disposition, DWORD* error)>;

    // Prefixes are matched without regard to case; a second registration replaces the first.
    void Register(std::u16string_view prefix, Opener opener);
    void Unregister(std::u16string_view prefix);
    // Null with *error = ERROR_FILE_NOT_FOUND when no driver serves the prefix.
    std::shared_ptr<StreamDevice> Open(const StreamDeviceName& name, DWORD access, DWORD share,
                                       DWORD disposition, DWORD* error) const;

private:
    mutable std::mutex mutex_;
    std::map<std::u16string, Opener> openers_;
};

}  // namespace ce
