/*
 * Walks the registry tree of paired devices, one key per profile with one subkey per device, and
 * hands each readable device to a visitor as a PairedDevice record. A record starts from defaults
 * that are read once per run, and the device's own values then override them. FindPairedMouse runs
 * this walk with SelectMouse as the visitor, which keeps a heap copy of the last active HID device
 * in SelectedMouse and reports success in MouseFound. Both globals are shared between threads, so
 * they are used under the discovery lock.
 */
#include "link/discovery.h"

#include <ctype.h>
#include <string.h>

// The position of a key is the profile number used everywhere else: "HID" stands at 7, which is
// kHidProfile, and StackDefaults.profiles follows the same order. Reordering one without the
// others would mix up the profiles.
const WCHAR* const ProfileKeys[kProfileCount] = {TEXT("modem"),      TEXT("printer"), TEXT("lan_access"),
                                                 TEXT("file_trans"), TEXT("OBEX"),    TEXT("Headset"),
                                                 TEXT("ActiveSync"), TEXT("HID"),     TEXT("PAN"),
                                                 TEXT("Handsfree"),  TEXT("UNKNOWN")};

// An mtu of -1 in a profile means that it sets none, so a profile whose key can't be opened falls
// back to the stack-wide mtu.
StackDefaultsRecord StackDefaults = {0,
                                     0,
                                     0,
                                     0,
                                     {{-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0},
                                      {-1, 0, 0}}};
BYTE MouseFound = 0;
PairedDevice* SelectedMouse = NULL;

static const WCHAR kStackRoot[] = TEXT("software\\microsoft\\bluetooth\\device");
static CRITICAL_SECTION discoveryLock;
// The comma expression initialises the lock during static initialisation, before the program's
// entry function runs. Static initialisers in other source files have no fixed order relative to
// this one, so they must not take the lock.
static int discoveryLockReady = (InitializeCriticalSection(&discoveryLock), 1);

void LockDiscovery() {
    EnterCriticalSection(&discoveryLock);
}
void UnlockDiscovery() {
    LeaveCriticalSection(&discoveryLock);
}

// A REG_DWORD of exactly four bytes, or nothing.
static BOOL QueryNumber(HKEY key, const WCHAR* name, DWORD* value) {
    DWORD type = 0;
    DWORD size = sizeof(DWORD);
    DWORD number = 0;
    // The value goes into a local first, so the caller's variable keeps its old content whenever
    // FALSE is returned.
    if (RegQueryValueExW(key, name, NULL, &type, (LPBYTE)&number, &size) != ERROR_SUCCESS) return FALSE;
    if (type != REG_DWORD || size != sizeof(DWORD)) return FALSE;
    *value = number;
    return TRUE;
}

// A REG_SZ of at most `capacity` bytes, or an empty text.
static BOOL QueryText(HKEY key, const WCHAR* name, WCHAR* out, DWORD capacity, DWORD* stored = NULL) {
    DWORD type = 0;
    DWORD size = capacity;
    out[0] = 0;
    if (RegQueryValueExW(key, name, NULL, &type, (LPBYTE)out, &size) != ERROR_SUCCESS || type != REG_SZ) {
        // A failed call or a value of another type may already have left bytes in the buffer, so
        // it is emptied again.
        out[0] = 0;
        return FALSE;
    }
    // The registry does not guarantee a terminator. The capacity is in bytes: for the 16 units of
    // port_name it is 32, and index 32 / 2 - 1 = 15 is closed off, so a value that fills the
    // buffer loses its last unit.
    out[capacity / sizeof(WCHAR) - 1] = 0;
    if (stored) *stored = size;
    return TRUE;
}

void LoadStackDefaults() {
    if (StackDefaults.loaded) return;
    // Set before the key is opened, so a failed opening is not tried again and the initial values
    // stay for the rest of the run.
    StackDefaults.loaded = 1;
    HKEY root = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStackRoot, 0, KEY_READ, &root) != ERROR_SUCCESS) return;
    DWORD value = 0;
    StackDefaults.mtu = QueryNumber(root, TEXT("DefaultMtu"), &value) ? (LONG)value : 0;
    StackDefaults.auth = QueryNumber(root, TEXT("DefaultAuth"), &value) && value ? 1 : 0;
    StackDefaults.encrypt = QueryNumber(root, TEXT("DefaultEncrypt"), &value) && value ? 1 : 0;
    for (int i = 0; i < kProfileCount; ++i) {
        HKEY profile = NULL;
        if (RegOpenKeyExW(root, ProfileKeys[i], 0, KEY_READ, &profile) != ERROR_SUCCESS) continue;
        ProfileDefaults& d = StackDefaults.profiles[i];
        // A missing value becomes -1 here but 0 for the stack as a whole, because a profile must
        // be able to tell "none" from a stored 0.
        d.mtu = QueryNumber(profile, TEXT("DefaultMtu"), &value) ? (LONG)value : -1;
        d.auth = QueryNumber(profile, TEXT("DefaultAuth"), &value) && value ? 1 : 0;
        d.encrypt = QueryNumber(profile, TEXT("DefaultEncrypt"), &value) && value ? 1 : 0;
        RegCloseKey(profile);
    }
    RegCloseKey(root);
}

// The caller must have checked that the character is a hex digit; whatever is not 0-9 or a-f is
// taken as A-F, so 'F' gives 70 - 65 + 10 = 15.
static int HexValue(WCHAR c) {
    if (c >= TEXT('0') && c <= TEXT('9')) return c - TEXT('0');
    if (c >= TEXT('a') && c <= TEXT('f')) return c - TEXT('a') + 10;
    return c - TEXT('A') + 10;
}

// Optional leading spaces, exactly twelve hex digits, then the end or a space.
static BOOL ParseDeviceKeyName(const WCHAR* name, ULONGLONG* address) {
    const WCHAR* p = name;
    while (*p == TEXT(' ')) ++p;
    ULONGLONG value = 0;
    for (int i = 0; i < 12; ++i, ++p) {
        // The test for the end of the text rejects names that are too short: "0011223344" stops at
        // the eleventh digit. A thirteenth digit is caught after the loop.
        if (!*p || !iswctype(*p, _HEX)) return FALSE;
        value = value * 16 + (ULONGLONG)HexValue(*p);
    }
    if (*p != 0 && *p != TEXT(' ')) return FALSE;
    *address = value;
    return TRUE;
}

// Reads exactly `digits` hex digits and moves the caller's pointer past them. Up to eight digits
// fit the DWORD. On failure the pointer may have moved already, but the value is untouched.
static BOOL ReadHex(const WCHAR*& p, int digits, DWORD* value) {
    DWORD v = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        if (!*p || !iswctype(*p, _HEX)) return FALSE;
        v = v * 16 + (DWORD)HexValue(*p);
    }
    *value = v;
    return TRUE;
}

static BOOL Expect(const WCHAR*& p, WCHAR c) {
    if (*p != c) return FALSE;
    ++p;
    return TRUE;
}

// Accepts only the braced form with nothing after it. {01234567-89AB-CDEF-0123-456789ABCDEF} gives
// Data1 0x01234567, Data2 0x89AB, Data3 0xCDEF and Data4 the bytes 01 23 45 67 89 AB CD EF. The
// result is written only when the whole text fits, so a bad text leaves the caller's GUID as it
// was.
BOOL ParseServiceId(const WCHAR* text, GUID* id) {
    GUID parsed;
    DWORD v = 0;
    const WCHAR* p = text;
    if (!Expect(p, TEXT('{')) || !ReadHex(p, 8, &v)) return FALSE;
    parsed.Data1 = v;
    if (!Expect(p, TEXT('-')) || !ReadHex(p, 4, &v)) return FALSE;
    parsed.Data2 = (WORD)v;
    if (!Expect(p, TEXT('-')) || !ReadHex(p, 4, &v)) return FALSE;
    parsed.Data3 = (WORD)v;
    if (!Expect(p, TEXT('-'))) return FALSE;
    for (int i = 0; i < 8; ++i) {
        // The last dash falls inside Data4, after its first two bytes.
        if (i == 2 && !Expect(p, TEXT('-'))) return FALSE;
        if (!ReadHex(p, 2, &v)) return FALSE;
        parsed.Data4[i] = (BYTE)v;
    }
    if (!Expect(p, TEXT('}')) || *p != 0) return FALSE;
    *id = parsed;
    return TRUE;
}

static void InitialiseRecord(PairedDevice* device, LONG profile, ULONGLONG address) {
    // Zeroing leaves both texts empty and sdp_record null, which the later check before LocalFree
    // relies on.
    memset(device, 0, sizeof(*device));
    device->channel = 252;
    device->profile = profile;
    device->address = address;
    device->mtu = StackDefaults.mtu;
    if (StackDefaults.auth) device->flags |= PAIRED_AUTH;
    if (StackDefaults.encrypt) device->flags |= PAIRED_ENCRYPT;
    if (profile >= 0 && profile <= 10) {
        const ProfileDefaults& d = StackDefaults.profiles[profile];
        if (d.mtu >= 0) device->mtu = d.mtu;
        // Within a profile the stack-wide auth and encrypt do not apply: both are cleared and
        // taken from the profile alone. Only the mtu falls back. A record with profile -1 skips
        // this block and keeps the stack-wide values.
        device->flags &= ~(PAIRED_AUTH | PAIRED_ENCRYPT);
        if (d.auth) device->flags |= PAIRED_AUTH;
        if (d.encrypt) device->flags |= PAIRED_ENCRYPT;
    }
}

static void SetFlag(PairedDevice* device, DWORD flag, BOOL on) {
    if (on)
        device->flags |= flag;
    else
        device->flags &= ~flag;
}

static void ReadSdpRecord(HKEY key, PairedDevice* device) {
    DWORD type = 0;
    DWORD size = 0;
    // The first query, without a buffer, only fetches type and size; the second reads the data.
    // The buffer then belongs to the record, and EnumPairedDevices frees it.
    if (RegQueryValueExW(key, TEXT("sdp_record"), NULL, &type, NULL, &size) != ERROR_SUCCESS) return;
    if (type != REG_BINARY) return;
    BYTE* buffer = (BYTE*)LocalAlloc(LMEM_FIXED, size);
    device->sdp_record_size = size;
    if (!buffer) return;
    DWORD read = size;
    if (RegQueryValueExW(key, TEXT("sdp_record"), NULL, &type, buffer, &read) != ERROR_SUCCESS) {
        LocalFree(buffer);
        device->sdp_record_size = 0;
        return;
    }
    device->sdp_record = buffer;
}

// Runs after InitialiseRecord, since a value missing from the key leaves the default in place. For
// auth and encrypt a stored 0 counts as well and clears a default that was on.
static void ReadDeviceValues(HKEY key, PairedDevice* device) {
    DWORD value = 0;
    QueryText(key, TEXT("name"), device->name, sizeof(device->name));
    QueryText(key, TEXT("port_name"), device->port_name, sizeof(device->port_name));
    if (QueryNumber(key, TEXT("channel"), &value) && value) device->channel = (BYTE)(value & 0xFF);
    if (QueryNumber(key, TEXT("hid_subclass"), &value)) device->hid_subclass = value;
    if (QueryNumber(key, TEXT("handle"), &value)) device->handle = value;
    if (QueryNumber(key, TEXT("active"), &value) && value) device->flags |= PAIRED_ACTIVE;
    if (QueryNumber(key, TEXT("auth"), &value)) SetFlag(device, PAIRED_AUTH, value != 0);
    if (QueryNumber(key, TEXT("encrypt"), &value)) SetFlag(device, PAIRED_ENCRYPT, value != 0);
    if (QueryNumber(key, TEXT("mtu"), &value)) device->mtu = (LONG)value;
    WCHAR serviceId[64];
    DWORD serviceIdSize = 0;
    if (QueryText(key, TEXT("service_id"), serviceId, sizeof(serviceId), &serviceIdSize) &&
        serviceIdSize < 128)
        ParseServiceId(serviceId, &device->service_id);
    ReadSdpRecord(key, device);
}

void EnumPairedDevices(DWORD context, PairedDeviceVisitor visitor) {
    LoadStackDefaults();
    HKEY root = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStackRoot, 0, KEY_READ, &root) != ERROR_SUCCESS) return;
    for (int i = 0; i < kProfileCount; ++i) {
        HKEY profile = NULL;
        if (RegOpenKeyExW(root, ProfileKeys[i], 0, KEY_READ, &profile) != ERROR_SUCCESS) continue;
        for (DWORD j = 0;; ++j) {
            WCHAR keyName[50];
            // The call replaces the capacity with the length of the name it found, so it is set
            // anew for each key.
            DWORD capacity = 50;
            if (RegEnumKeyExW(profile, j, keyName, &capacity, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
            ULONGLONG address = 0;
            if (!ParseDeviceKeyName(keyName, &address)) continue;
            HKEY deviceKey = NULL;
            if (RegOpenKeyExW(profile, keyName, 0, KEY_READ, &deviceKey) != ERROR_SUCCESS) continue;
            PairedDevice device;
            // The last key, "UNKNOWN", at index 10, is recorded as profile -1.
            InitialiseRecord(&device, i < 10 ? i : -1, address);
            ReadDeviceValues(deviceKey, &device);
            device.flags |= PAIRED_TRUSTED;
            RegCloseKey(deviceKey);
            // The record and its sdp_record live only until the visitor returns, so a visitor that
            // keeps anything must copy it. A return of zero ends this profile's keys; the walk
            // then goes on with the next profile.
            LONG goOn = visitor(context, &device);
            if (device.sdp_record) LocalFree(device.sdp_record);
            if (!goOn) break;
        }
        RegCloseKey(profile);
    }
    RegCloseKey(root);
}

// Returns 1 in every case so that the walk continues, which means that a later active HID device
// replaces an earlier one. The caller must hold the discovery lock, because the old copy is freed
// here.
LONG SelectMouse(DWORD, const PairedDevice* device) {
    if (device->profile != kHidProfile || !(device->flags & PAIRED_ACTIVE)) return 1;
    if (SelectedMouse) LocalFree(SelectedMouse);
    SelectedMouse = (PairedDevice*)LocalAlloc(LMEM_FIXED, sizeof(PairedDevice));
    if (!SelectedMouse) {
        MouseFound = 0;
        return 1;
    }
    *SelectedMouse = *device;
    // The buffer is freed by EnumPairedDevices right after this call, so the copy must not keep
    // the pointer.
    SelectedMouse->sdp_record = NULL;
    SelectedMouse->sdp_record_size = 0;
    MouseFound = 1;
    return 1;
}

void FindPairedMouse() {
    // Start and the watchdog already hold this lock when they call. A critical section may be
    // entered again by its owner, and each entry needs its own leave.
    LockDiscovery();
    // The copy from an earlier pass is not freed here, so MouseFound, not a non-null
    // SelectedMouse, tells whether this pass found a mouse.
    MouseFound = 0;
    EnumPairedDevices(0, SelectMouse);
    UnlockDiscovery();
}
