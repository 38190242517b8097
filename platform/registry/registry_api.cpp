// The Reg* functions: handles of the device's handle table over the device's hive.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ce/registry.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/hive.h"

namespace ce {
namespace {

// An open key: the handle table entry behind an HKEY that is not a predefined root.
class RegistryKey : public KernelObject {
public:
    explicit RegistryKey(Hive::KeyId id) : id_(id) {}
    const char* Kind() const override { return "registry key"; }
    Hive::KeyId Id() const { return id_; }

private:
    // Only the id, with no hold on the key: it may be deleted while the handle is open, and hive
    // calls then answer ERROR_KEY_DELETED.
    Hive::KeyId id_;
};

Hive& TheHive() {
    return Device::Current().Registry();
}

// The key id behind a handle, 0 when the handle names no key.
Hive::KeyId KeyOf(HKEY key) {
    auto value = static_cast<uint32_t>(key);
    // Roots come first because they are fixed HKEY values, not entries of the handle table.
    if (Hive::KeyId root = Hive::RootId(value)) return root;
    auto object = Device::Current().Handles().Get<RegistryKey>(value);
    return object ? object->Id() : 0;
}

// Every call makes a new entry, so a key opened twice has two handles, each with its own
// RegCloseKey. It allocates, so call it inside Guarded.
HKEY NewHandle(Hive::KeyId id) {
    auto& handles = Device::Current().Handles();
    return HKEY(handles.Insert(handles.Make<RegistryKey>(id), CurrentProcessId()));
}

// Null becomes the empty name, which means the base key as a path and the default value as a value
// name.
std::u16string_view View(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// A failing disk or memory becomes an error code; the hive has rolled the change back.
template <class F>
LONG Guarded(F&& body) {
    // Other exception types pass on to the caller.
    try {
        return body();
    } catch (const HiveError&) {
        return ERROR_REGISTRY_IO_FAILED;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
}

// Copies a name with its terminator when `capacity` characters hold both.
LONG CopyName(std::u16string_view name, LPWSTR out, LPDWORD capacity) {
    // The capacity counts the terminator on entry but not on return: "AB" needs 3 and leaves 2. On
    // failure buffer and count stay unchanged, so a caller that wants to report the needed length
    // sets it itself.
    if (name.size() + 1 > *capacity) return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
    out[name.size()] = u'\0';
    *capacity = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace ce

using ce::Hive;

// The result pointer is checked first, then the handle, then the fault point, and only then is the
// hive asked. *result stays null until success, so a failure leaves no stale handle.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Hive::KeyId base = ce::KeyOf(key);
    if (!base) return ERROR_INVALID_HANDLE;
    // A triggered fault looks to the program like a missing key.
    if (ce::Device::Current().Faults().Hit(ce::fault::kRegistryOpen)) return ERROR_FILE_NOT_FOUND;
    return ce::Guarded([&]() -> LONG {
        Hive::KeyId id = 0;
        // A null or empty subKey resolves to the base key: a root gives its own value back, while
        // an ordinary handle gets a second, separate handle to the same key.
        if (LONG rc = ce::TheHive().Open(base, ce::View(subKey), &id); rc != ERROR_SUCCESS) return rc;
        // A root opened again is the root itself; anything else gets a handle of its own.
        *result = Hive::RootId(static_cast<uint32_t>(key)) == id ? key : ce::NewHandle(id);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Hive::KeyId base = ce::KeyOf(key);
    if (!base) return ERROR_INVALID_HANDLE;
    // Unlike in RegOpenKeyExW, a triggered fault here reads as access denied.
    if (ce::Device::Current().Faults().Hit(ce::fault::kRegistryOpen)) return ERROR_ACCESS_DENIED;
    std::u16string_view cls = ce::View(keyClass);
    // The class is held to the same limit as names, before any key is created.
    if (cls.size() > ce::kMaxRegName) return ERROR_INVALID_PARAMETER;
    return ce::Guarded([&]() -> LONG {
        Hive::KeyId id = 0;
        bool created = false;
        if (LONG rc = ce::TheHive().Create(base, ce::View(subKey), cls, &id, &created); rc != ERROR_SUCCESS)
            return rc;
        *result = Hive::RootId(static_cast<uint32_t>(key)) == id ? key : ce::NewHandle(id);
        // Speaks of the last key in the path; parents created on the way are not reported.
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    auto value = static_cast<uint32_t>(key);
    // A root has no table entry to release, so closing it succeeds and it stays usable.
    if (Hive::RootId(value)) return ERROR_SUCCESS;
    auto& handles = ce::Device::Current().Handles();
    // The typed lookup comes before Close so that a handle to another kind of object is refused
    // and not closed.
    if (!handles.Get<ce::RegistryKey>(value) || !handles.Close(value)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// All that remains is to tell whether the key still exists.
LONG RegFlushKey(HKEY key) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    // Every change is on disk already when the call that made it returns.
    return ce::Guarded(
        [&]() -> LONG { return ce::TheHive().Exists(id) ? ERROR_SUCCESS : ERROR_KEY_DELETED; });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    Hive::KeyId base = ce::KeyOf(key);
    if (!base) return ERROR_INVALID_HANDLE;
    // Without this check View would turn null into an empty path, which names the base key, and
    // the key behind the handle would be deleted with its subtree.
    if (!subKey) return ERROR_INVALID_PARAMETER;
    // The device deletes the key with everything below it.
    return ce::Guarded([&]() -> LONG { return ce::TheHive().DeleteKey(base, ce::View(subKey)); });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    // A null or empty valueName means the default value.
    return ce::Guarded([&]() -> LONG { return ce::TheHive().DeleteValue(id, ce::View(valueName)); });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD cbData) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    // data may be null with cbData given, to ask for the size alone; with both null the call tells
    // the type or just whether the value exists.
    if (reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
    return ce::Guarded([&]() -> LONG {
        // Copied straight into the caller's buffer: a read allocates nothing.
        struct Out {
            LPDWORD type;
            LPBYTE data;
            LPDWORD cbData;
            LONG rc;
        } out{type, data, cbData, ERROR_SUCCESS};
        // Captures nothing because the hive takes a plain function pointer; `to` brings the Out
        // instead. It runs under the hive's lock, so the value cannot change between size check
        // and copy.
        auto copy = [](const ce::RegValue& value, void* to) {
            Out& o = *static_cast<Out*>(to);
            auto size = static_cast<DWORD>(value.data.size());
            if (o.type) *o.type = value.type;
            if (o.data) {
                // A 4-byte buffer for a 10-byte value gets ERROR_MORE_DATA and *cbData = 10, with
                // no data copied. The type has been written by then.
                if (*o.cbData < size) {
                    *o.cbData = size;
                    o.rc = ERROR_MORE_DATA;
                    return;
                }
                // An empty vector may give a null pointer, which memcpy must not receive.
                if (size) std::memcpy(o.data, value.data.data(), size);
            }
            if (o.cbData) *o.cbData = size;
        };
        if (LONG rc = ce::TheHive().QueryValueWith(id, ce::View(valueName), copy, &out); rc != ERROR_SUCCESS)
            return rc;
        // The hive's own code is returned above; this one tells whether the value fitted the
        // buffer.
        return out.rc;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    // Null data with zero length is allowed and stores an empty value.
    if (!data && cbData) return ERROR_INVALID_PARAMETER;
    // Asked before the hive, so a triggered fault leaves the stored value as it was.
    if (ce::Device::Current().Faults().Hit(ce::fault::kRegistryWrite)) return ERROR_ACCESS_DENIED;
    return ce::Guarded([&]() -> LONG {
        // Stored exactly as given: a two-byte REG_DWORD or an unterminated REG_SZ stays so.
        return ce::TheHive().SetValue(id, ce::View(valueName), type, std::span<const uint8_t>(data, cbData));
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD cchClass, PFILETIME lastWriteTime) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    if (!name || !cchName || reserved || (keyClass && !cchClass)) return ERROR_INVALID_PARAMETER;
    struct Out {
        LPWSTR name, keyClass;
        LPDWORD cchName, cchClass;
    } out{name, keyClass, cchName, cchClass};
    return ce::Guarded([&]() -> LONG {
        // The names are copied straight from the hive into the caller's buffers.
        LONG rc = ce::TheHive().EnumKey(
            id, index,
            [](std::u16string_view subkey, std::u16string_view cls, void* context) -> long {
                const Out& o = *static_cast<const Out*>(context);
                // Both sizes are checked before either copy, so a class that does not fit leaves
                // the name buffer and both counts untouched. "Software" needs room for 9
                // characters. The CopyName calls below cannot fail after this.
                if (subkey.size() + 1 > *o.cchName) return ERROR_MORE_DATA;
                if (o.keyClass && cls.size() + 1 > *o.cchClass) return ERROR_MORE_DATA;
                ce::CopyName(subkey, o.name, o.cchName);
                // Without a class buffer the class length alone is still reported.
                if (o.keyClass)
                    ce::CopyName(cls, o.keyClass, o.cchClass);
                else if (o.cchClass)
                    *o.cchClass = static_cast<DWORD>(cls.size());
                return ERROR_SUCCESS;
            },
            &out);
        // Carries both the hive's codes, such as ERROR_NO_MORE_ITEMS, and the callback's
        // ERROR_MORE_DATA.
        if (rc != ERROR_SUCCESS) return rc;
        // The device keeps no write times.
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD cchValueName, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD cbData) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    if (!valueName || !cchValueName || reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
    return ce::Guarded([&]() -> LONG {
        // Unlike in RegEnumKeyExW, the value is copied out first, and the checks below work on
        // that copy.
        ce::RegValue value;
        if (LONG rc = ce::TheHive().EnumValue(id, index, &value); rc != ERROR_SUCCESS) return rc;
        auto size = static_cast<DWORD>(value.data.size());
        // Checked before the data, so a short name buffer leaves *cbData alone. Name, type and
        // data are written only once both fit.
        if (value.name.size() + 1 > *cchValueName) return ERROR_MORE_DATA;
        if (data && *cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        ce::CopyName(value.name, valueName, cchValueName);
        if (type) *type = value.type;
        if (data && size) std::memcpy(data, value.data.data(), size);
        if (cbData) *cbData = size;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD cchClass, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptor, PFILETIME lastWriteTime) {
    Hive::KeyId id = ce::KeyOf(key);
    if (!id) return ERROR_INVALID_HANDLE;
    if (reserved || (keyClass && !cchClass)) return ERROR_INVALID_PARAMETER;
    return ce::Guarded([&]() -> LONG {
        ce::RegKeyInfo info;
        if (LONG rc = ce::TheHive().QueryInfo(id, &info); rc != ERROR_SUCCESS) return rc;
        if (keyClass) {
            // CopyName leaves the count alone on failure, so the length is set here without the
            // terminator: a 5-character class reports 5 and needs room for 6. The outputs below
            // are then not written.
            if (LONG rc = ce::CopyName(info.keyClass, keyClass, cchClass); rc != ERROR_SUCCESS) {
                *cchClass = static_cast<DWORD>(info.keyClass.size());
                return rc;
            }
        } else if (cchClass) {
            *cchClass = static_cast<DWORD>(info.keyClass.size());
        }
        // Name and class lengths leave out the terminator, so a maxSubKeyLen of 8 calls for a
        // 9-character buffer; maxValueLen is in bytes.
        if (subKeys) *subKeys = info.subkeys;
        if (maxSubKeyLen) *maxSubKeyLen = info.maxSubkeyName;
        if (maxClassLen) *maxClassLen = info.maxClass;
        if (values) *values = info.values;
        if (maxValueNameLen) *maxValueNameLen = info.maxValueName;
        if (maxValueLen) *maxValueLen = info.maxValueData;
        // RegKeyInfo holds no security descriptor and no write time, so both are reported as zero.
        if (securityDescriptor) *securityDescriptor = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}
