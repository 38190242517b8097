/*
 * Holds the radio's mode and traces its changes. SetMode and Switch both validate the mode and end
 * in Apply, which stores it under the mutex; SetMode reports failure by error code and can meet an
 * injected fault, while Switch throws on a bad mode.
 */
#include "platform/bluetooth/radio.h"

#include <stdexcept>

#include "ce/bluetooth.h"
#include "ce/bthutil.h"
#include "platform/bluetooth/bluetooth.h"
#include "platform/kernel/device.h"

namespace ce {

bool BluetoothRadio::IsValidMode(DWORD mode) {
    return mode == BTH_POWER_OFF || mode == BTH_CONNECTABLE || mode == BTH_DISCOVERABLE;
}

// Takes the mutex, which is not recursive, so neither this nor On() may be called with it held.
DWORD BluetoothRadio::Mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

int BluetoothRadio::GetMode(DWORD* mode) {
    // A null pointer is settled first and does not consult the fault.
    if (!mode || device_.Faults().Hit(fault::kRadioQuery)) {
        const int error = mode ? ERROR_NOT_READY : ERROR_INVALID_PARAMETER;
        device_.TraceLog().Record("bluetooth", {{"op", "get_mode"}, {"ok", false}, {"error", error}});
        return error;
    }
    *mode = Mode();
    return ERROR_SUCCESS;
}

int BluetoothRadio::SetMode(DWORD mode) {
    int error = ERROR_SUCCESS;
    // The fault is consulted only on a change from off to on, not between modes 1 and 2.
    if (!IsValidMode(mode)) {
        error = ERROR_INVALID_PARAMETER;
    } else if (mode != BTH_POWER_OFF && !On() && device_.Faults().Hit(fault::kRadioSwitchOn)) {
        error = ERROR_NOT_READY;  // the radio did not come up; it stays off
    }
    if (error) {
        device_.TraceLog().Record("bluetooth",
                                  {{"op", "set_mode"}, {"mode", mode}, {"ok", false}, {"error", error}});
        return error;
    }
    Apply(mode, "api");
    return ERROR_SUCCESS;
}

void BluetoothRadio::Switch(DWORD mode) {
    if (!IsValidMode(mode)) throw std::invalid_argument("radio mode must be 0 (off), 1 or 2");
    Apply(mode, "probe");
}

void BluetoothRadio::Apply(DWORD mode, const char* by) {
    {
        // The inner scope releases the mutex before the trace is written.
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    device_.TraceLog().Record("bluetooth", {{"op", "set_mode"}, {"mode", mode}, {"ok", true}, {"by", by}});
}

}  // namespace ce
