// The device's Bluetooth: the radio, the stack's paired-device tree, the device manager
// with the HID driver it loads, and the simulated mouse that talks to that driver.
#pragma once

#include <memory>
#include <string_view>

namespace ce {

class Device;
class BluetoothRadio;
class PairedDeviceTree;
class DeviceManager;
class HidDriver;
class BluetoothMouse;

namespace fault {
inline constexpr std::string_view kRadioSwitchOn = "bluetooth.on";  // BthSetMode from off to on
inline constexpr std::string_view kRadioQuery = "bluetooth.mode";   // BthGetMode
inline constexpr std::string_view kDriverLoad = "driver.load";      // ActivateDeviceEx
}  // namespace fault

class Bluetooth {
public:
    explicit Bluetooth(Device& device);
    ~Bluetooth();  // ends the mouse's thread first; call with no process left using the driver
    Bluetooth(const Bluetooth&) = delete;
    Bluetooth& operator=(const Bluetooth&) = delete;

    BluetoothRadio& Radio() { return *radio_; }
    PairedDeviceTree& Pairings() { return *pairings_; }
    DeviceManager& Drivers() { return *drivers_; }
    HidDriver& Hid() { return *hid_; }
    BluetoothMouse& Mouse() { return *mouse_; }

private:
    Device& device_;
    std::unique_ptr<BluetoothRadio> radio_;
    std::unique_ptr<PairedDeviceTree> pairings_;
    std::shared_ptr<HidDriver> hid_;  // shared: the stream-device opener and boot hook hold it weakly
    std::unique_ptr<DeviceManager> drivers_;
    std::unique_ptr<BluetoothMouse> mouse_;
};

}  // namespace ce
