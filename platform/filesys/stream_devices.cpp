/*
 * Leads names such as "COM1:" to their drivers. A name is parsed into a prefix and an index, the
 * registry looks the prefix up under its lock, and the opener found there makes the device. A
 * device that does not override Read or Write fails those calls with ERROR_INVALID_FUNCTION.
 */
#include "platform/filesys/stream_devices.h"

namespace ce {

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Registration, removal and lookup all fold through here, so their keys agree.
std::u16string UpperPrefix(std::u16string_view prefix) {
    std::u16string upper(prefix);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return upper;
}

}  // namespace

BOOL StreamDevice::Read(void*, DWORD, DWORD* read) {
    if (read) *read = 0;
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL StreamDevice::Write(const void*, DWORD, DWORD* written) {
    if (written) *written = 0;
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

std::optional<StreamDeviceName> ParseStreamDeviceName(std::u16string_view name) {
    // The length test comes first to keep the indexing in range. "com1:" gives COM and 1; "COM10:"
    // has six characters and is refused.
    if (name.size() != 5 || !IsAsciiLetter(name[0]) || !IsAsciiLetter(name[1]) || !IsAsciiLetter(name[2]) ||
        name[3] < u'0' || name[3] > u'9' || name[4] != u':')
        return std::nullopt;
    return StreamDeviceName{UpperPrefix(name.substr(0, 3)), static_cast<unsigned>(name[3] - u'0')};
}

void StreamDeviceRegistry::Register(std::u16string_view prefix, Opener opener) {
    std::lock_guard lock(mutex_);
    openers_[UpperPrefix(prefix)] = std::move(opener);
}

void StreamDeviceRegistry::Unregister(std::u16string_view prefix) {
    std::lock_guard lock(mutex_);
    openers_.erase(UpperPrefix(prefix));
}

std::shared_ptr<StreamDevice> StreamDeviceRegistry::Open(const StreamDeviceName& name, DWORD access,
                                                         DWORD share, DWORD disposition, DWORD* error) const {
    // A copy, so that unregistering the prefix meanwhile cannot destroy the function being run.
    Opener opener;
    {
        std::lock_guard lock(mutex_);
        auto it = openers_.find(UpperPrefix(name.prefix));
        if (it != openers_.end()) opener = it->second;
    }
    *error = ERROR_FILE_NOT_FOUND;
    if (!opener) return nullptr;
    // The driver runs without the registry's lock, so it may register or open others.
    auto device = opener(name.index, access, share, disposition, error);
    // Makes the result and *error agree whatever the opener stored.
    if (device)
        *error = ERROR_SUCCESS;
    else if (*error == ERROR_SUCCESS)
        *error = ERROR_FILE_NOT_FOUND;
    return device;
}

}  // namespace ce
