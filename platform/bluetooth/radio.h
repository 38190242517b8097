// The Bluetooth radio: off, connectable or discoverable. BthSetMode and BthGetMode go
// through here, and so does the user's own switch (the probe).
#pragma once

#include <mutex>

#include "ce/base.h"

namespace ce {

class Device;

class BluetoothRadio {
public:
    explicit BluetoothRadio(Device& device) : device_(device) {}

    // The API's meaning: 0 on success, an error code otherwise. A switch from off to on can
    // be made to fail (fault::kRadioSwitchOn), and so can the query (fault::kRadioQuery).
    int GetMode(DWORD* mode);
    int SetMode(DWORD mode);

    // The user switches the radio in the settings: always works, traced as such.
    void Switch(DWORD mode);

    DWORD Mode() const;
    bool On() const { return Mode() != 0; }

    static bool IsValidMode(DWORD mode);

private:
    void Apply(DWORD mode, const char* by);

    Device& device_;
    mutable std::mutex mutex_;
    DWORD mode_ = 0;  // a fresh device boots with the radio off
};

}  // namespace ce
