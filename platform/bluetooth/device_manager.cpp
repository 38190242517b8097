/*
 * Turns driver keys in the registry into running driver instances and takes them down again.
 * Activate checks the arguments and traces the result; Load finds a driver registered through
 * AddDriver, has it create an instance, gives that a handle and lets WriteActiveKey record it. The
 * instance joins active_ last, and Deactivate or DeactivateAll takes it off that list before
 * Remove undoes the rest. mutex_ guards both lists and the key counter, and is not held while a
 * driver's Init or Deinit runs.
 */
#include "platform/bluetooth/device_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ce/bluetooth.h"
#include "ce/registry.h"
#include "platform/bluetooth/bluetooth.h"
#include "platform/crt/fold_case.h"
#include "platform/kernel/device.h"
#include "platform/registry/hive.h"

namespace ce {

namespace {

// A REG_SZ value's text without its terminator; nullopt when absent or of another type.
std::optional<std::u16string> TextValue(Hive& hive, Hive::KeyId key, std::u16string_view name) {
    RegValue v;
    if (hive.QueryValue(key, name, &v) != ERROR_SUCCESS || v.type != REG_SZ) return std::nullopt;
    std::u16string text;
    // Units are stored low byte first, and an odd last byte is ignored. The bytes 42 00 48 00 00
    // 00 give "BH"; text after the first zero unit is dropped.
    for (size_t i = 0; i + 1 < v.data.size(); i += 2) {
        const auto c = static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// The library's file name when `dll` is a bare name or a file of \Windows.
std::u16string_view LibraryName(std::u16string_view dll) {
    constexpr std::u16string_view kWindows = u"\\windows\\";
    // The strict comparison keeps a bare "\Windows\" from becoming an empty name.
    // "\Windows\bthidhid.dll" becomes "bthidhid.dll", while a file in a subdirectory keeps that
    // directory and so matches no bare name.
    if (dll.size() > kWindows.size() && EqualsNoCase(dll.substr(0, kWindows.size()), kWindows))
        return dll.substr(kWindows.size());
    return dll;
}

// A view without a copy: the data must outlive its use.
std::span<const uint8_t> Bytes(const void* data, size_t size) {
    return {static_cast<const uint8_t*>(data), size};
}

std::vector<uint8_t> Sz(std::u16string_view text) {
    std::vector<uint8_t> out;
    for (char16_t c : text) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    // The terminator is part of the stored data, so an empty text still takes two bytes.
    out.insert(out.end(), {0, 0});
    return out;
}

bool ValidEntries(const REGINI* entries, DWORD count) {
    if (count && !entries) return false;
    for (DWORD i = 0; i < count; ++i) {
        const REGINI& e = entries[i];
        // The null test must come first, because building the view reads the name up to its
        // terminator. A null pData is accepted when dwLen is 0.
        if (!e.lpszVal || (e.dwLen && !e.pData) || std::u16string_view(e.lpszVal).size() > kMaxRegName)
            return false;
    }
    return true;
}

}  // namespace

std::u16string DriverInstance::DeviceName() const {
    std::u16string name(driver_.Prefix());
    // Holds for one digit: index 0 gives '0', but 10 would give ':'. Load refuses indexes above 9
    // for this reason.
    name.push_back(static_cast<char16_t>(u'0' + index_));
    name.push_back(u':');
    return name;
}

DeviceManager::DeviceManager(Device& device) : device_(device) {
    device_.Registry().DeleteKeyAt(kActiveRoot);
}

void DeviceManager::AddDriver(std::shared_ptr<StreamDriver> driver) {
    std::lock_guard lock(mutex_);
    drivers_.push_back(std::move(driver));
}

size_t DeviceManager::ActiveCount() const {
    std::lock_guard lock(mutex_);
    return active_.size();
}

uint32_t DeviceManager::Activate(const char16_t* key, const REGINI* entries, DWORD count, const void* param,
                                 DWORD* error) {
    // A null key becomes empty text and is refused below as an invalid parameter; the attempt is
    // still traced.
    const std::u16string keyText = key ? key : u"";
    std::shared_ptr<DriverInstance> instance;
    *error = keyText.empty() || !ValidEntries(entries, count)
                 ? ERROR_INVALID_PARAMETER
                 : Load(keyText, entries, count, param, &instance);
    std::vector<TraceField> fields{{"op", "activate"}, {"key", keyText}, {"ok", *error == ERROR_SUCCESS}};
    if (instance) {
        fields.emplace_back("handle", instance->handle);
        fields.emplace_back("name", instance->DeviceName());
    } else {
        fields.emplace_back("error", *error);
    }
    device_.TraceLog().Record("driver", std::move(fields));
    return instance ? instance->handle : 0;
}

DWORD DeviceManager::Load(const std::u16string& key, const REGINI* entries, DWORD count, const void* param,
                          std::shared_ptr<DriverInstance>* out) {
    Hive& hive = device_.Registry();
    Hive::KeyId id = 0;
    if (long e = hive.Open(Hive::RootId(HKEY_LOCAL_MACHINE.value), key, &id)) return static_cast<DWORD>(e);
    const auto dll = TextValue(hive, id, u"Dll");
    if (!dll) return ERROR_BADKEY;

    std::shared_ptr<StreamDriver> driver;
    {
        std::lock_guard lock(mutex_);
        // The search runs to the end, so of two drivers with the same library name the one added
        // last is used.
        for (auto& d : drivers_)
            if (EqualsNoCase(LibraryName(*dll), d->Dll())) driver = d;
    }
    if (!driver) return ERROR_MOD_NOT_FOUND;
    // Asked after the library is found, so a bad key keeps its own error code.
    if (device_.Faults().Hit(fault::kDriverLoad)) return ERROR_DLL_INIT_FAILED;

    // The device manager finds the driver's entry points by the key's prefix.
    const auto prefix = TextValue(hive, id, u"Prefix");
    // A key that says "ABC" for a driver with prefix "BHI" fails here, as if the library lacked
    // the entry points.
    if (!prefix || !EqualsNoCase(*prefix, driver->Prefix())) return ERROR_PROC_NOT_FOUND;
    unsigned index = 1;
    RegValue indexValue;
    // A failed query leaves the index at 1, but a value of the wrong type or size is an error and
    // not a default.
    if (hive.QueryValue(id, u"Index", &indexValue) == ERROR_SUCCESS) {
        if (indexValue.type != REG_DWORD || indexValue.data.size() != 4) return ERROR_BADKEY;
        uint32_t n = 0;
        // Works from the highest byte down: 03 00 00 00 ends as 3.
        for (int i = 3; i >= 0; --i) n = (n << 8) | indexValue.data[static_cast<size_t>(i)];
        if (n > 9) return ERROR_BADKEY;
        index = n;
    }

    DWORD error = ERROR_SUCCESS;
    auto instance = driver->Init(index, key, param, &error);
    // A driver that returns null without a code still yields an error, so success is not reported
    // without an instance.
    if (!instance) return error ? error : ERROR_DLL_INIT_FAILED;
    // The handle must exist before the active key is written, because "Hnd" stores it.
    instance->handle = device_.Handles().Insert(instance, 0);
    if (DWORD e = WriteActiveKey(*instance, entries, count)) {
        // The instance is not in active_ yet, so Deactivate cannot find it and this path has to
        // undo Init and the handle itself.
        driver->Deinit(*instance);
        device_.Handles().Close(instance->handle);
        return e;
    }
    {
        std::lock_guard lock(mutex_);
        active_.push_back(instance);
    }
    *out = std::move(instance);
    return ERROR_SUCCESS;
}

DWORD DeviceManager::WriteActiveKey(DriverInstance& instance, const REGINI* entries, DWORD count) {
    char number[16];
    {
        std::lock_guard lock(mutex_);
        // Gives "01", "12" and, past two digits, "100". The number is used up even if the writing
        // fails, so later instances do not get it again.
        std::snprintf(number, sizeof number, "%02u", nextActive_++);
    }
    instance.activeKey =
        std::u16string(kActiveRoot) + u"\\" + std::u16string(number, number + std::strlen(number));
    Hive& hive = device_.Registry();
    try {
        hive.Atomically([&] {
            auto key = hive.CreatePath(instance.activeKey);
            if (!key) throw std::runtime_error("no active key");
            const uint32_t handle = instance.handle;
            auto set = [&](std::u16string_view name, uint32_t type, std::span<const uint8_t> data) {
                // SetValue reports failure by code; the exception carries it out of the batch to
                // the handler below, which returns ERROR_CANTWRITE.
                if (hive.SetValue(*key, name, type, data) != ERROR_SUCCESS)
                    throw std::runtime_error("active value");
            };
            set(u"Key", REG_SZ, Sz(instance.Key()));
            set(u"Name", REG_SZ, Sz(instance.DeviceName()));
            set(u"Hnd", REG_DWORD, Bytes(&handle, sizeof handle));
            // The caller's values are written last, so an entry named "Name" replaces the one set
            // above.
            for (DWORD i = 0; i < count; ++i)
                set(entries[i].lpszVal, entries[i].dwType, Bytes(entries[i].pData, entries[i].dwLen));
        });
    } catch (const std::exception&) {
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

DWORD DeviceManager::Deactivate(uint32_t handle) {
    std::shared_ptr<DriverInstance> instance;
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::find_if(active_.begin(), active_.end(), [&](const auto& i) { return i->handle == handle; });
        if (it != active_.end()) {
            instance = *it;
            // Taken off the list under the lock before teardown, so of two calls with the same
            // handle one gets the instance and the other ERROR_INVALID_HANDLE.
            active_.erase(it);
        }
    }
    if (instance) Remove(instance);
    const DWORD error = instance ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    device_.TraceLog().Record("driver",
                              {{"op", "deactivate"}, {"handle", handle}, {"ok", instance != nullptr}});
    return error;
}

void DeviceManager::DeactivateAll() {
    std::vector<std::shared_ptr<DriverInstance>> all;
    {
        std::lock_guard lock(mutex_);
        // Empties the list in one step; an instance that joins afterwards is left running.
        all.swap(active_);
    }
    for (auto& instance : all) Remove(instance);
}

void DeviceManager::Remove(const std::shared_ptr<DriverInstance>& instance) {
    // The driver lets go first, while the handle still exists. The caller's shared pointer keeps
    // the instance alive past Close, so its activeKey can still be read.
    instance->Driver().Deinit(*instance);
    device_.Handles().Close(instance->handle);
    device_.Registry().DeleteKeyAt(instance->activeKey);
}

}  // namespace ce
