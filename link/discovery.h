// Paired-device discovery: the Bluetooth stack's registry tree of paired devices, and the
// selection of the mouse the link uses.
#pragma once

#include <windows.h>

const int kProfileCount = 11;
const int kHidProfile = 7;

const DWORD PAIRED_ACTIVE = 0x1;
const DWORD PAIRED_TRUSTED = 0x2;
const DWORD PAIRED_AUTH = 0x4;
const DWORD PAIRED_ENCRYPT = 0x8;

struct PairedDevice {
    LONG profile;
    DWORD handle;
    WCHAR name[249];
    WCHAR port_name[16];
    ULONGLONG address;
    DWORD flags;
    BYTE channel;
    DWORD hid_subclass;
    GUID service_id;
    LONG mtu;
    BYTE* sdp_record;
    DWORD sdp_record_size;
};

struct ProfileDefaults {
    LONG mtu;  // -1: none
    BYTE auth;
    BYTE encrypt;
};

struct StackDefaultsRecord {
    BYTE loaded;
    LONG mtu;
    BYTE auth;
    BYTE encrypt;
    ProfileDefaults profiles[kProfileCount];
};

typedef LONG (*PairedDeviceVisitor)(DWORD context, const PairedDevice* device);

extern const WCHAR* const ProfileKeys[kProfileCount];
extern StackDefaultsRecord StackDefaults;
extern BYTE MouseFound;
extern PairedDevice* SelectedMouse;

void LoadStackDefaults();
void EnumPairedDevices(DWORD context, PairedDeviceVisitor visitor);
BOOL ParseServiceId(const WCHAR* text, GUID* id);
LONG SelectMouse(DWORD context, const PairedDevice* device);
void FindPairedMouse();

// Discovery passes and the use of the held copy run on both threads; whoever runs a pass
// or reads SelectedMouse holds this lock for the whole of it.
void LockDiscovery();
void UnlockDiscovery();
