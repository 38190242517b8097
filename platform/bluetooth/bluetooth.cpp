#include "platform/bluetooth/bluetooth.h"

#include "platform/bluetooth/bluetooth_mouse.h"
#include "platform/bluetooth/device_manager.h"
#include "platform/bluetooth/hid_driver.h"
#include "platform/bluetooth/paired_devices.h"
#include "platform/bluetooth/radio.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

namespace ce {

Bluetooth::Bluetooth(Device& device)
    : device_(device),
      radio_(std::make_unique<BluetoothRadio>(device)),
      pairings_(std::make_unique<PairedDeviceTree>(device)),
      hid_(std::make_shared<HidDriver>(device)),
      drivers_(std::make_unique<DeviceManager>(device)),
      mouse_(std::make_unique<BluetoothMouse>(device, *radio_, *pairings_, *hid_)) {
    drivers_->AddDriver(hid_);
    // The store and the kernel outlive this object's use but not necessarily the object,
    // so what they keep holds the driver weakly.
    std::weak_ptr<HidDriver> weak = hid_;
    device_.Store().StreamDevices().Register(hid_->Prefix(),
                                             [weak](unsigned index, DWORD access, DWORD, DWORD disposition,
                                                    DWORD* error) {
                                                 auto driver = weak.lock();
                                                 return driver ? driver->Open(index, access, disposition, error)
                                                               : nullptr;
                                             });
    // A reboot unloads every driver; the radio, the pairings and the mouse stay as they are.
    DeviceManager* drivers = drivers_.get();
    device_.Processes().AddBootHook([weak, drivers] {
        if (weak.lock()) drivers->DeactivateAll();
    });
}

Bluetooth::~Bluetooth() {
    mouse_.reset();  // its thread posts through the driver: it goes first
    device_.Store().StreamDevices().Unregister(hid_->Prefix());
    drivers_->DeactivateAll();
}

}  // namespace ce
