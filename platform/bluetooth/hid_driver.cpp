/*
 * Implements the HID stream driver through which a program names the window that receives mouse
 * reports. Init adds an instance, Open wraps it in a HidStream, and that stream's IoControl
 * reaches Control, which stores the window; Target later looks it up and Post sends the report
 * there. mutex_ guards the instance list, the instances' state and the message number, and is
 * released before tracing or calling window functions.
 */
#include "platform/bluetooth/hid_driver.h"

#include <algorithm>

#include "ce/user.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

// An open "BHI0:": the device object CreateFileW hands out. It keeps its instance alive
// but stops answering once the instance is deactivated.
class HidStream : public StreamDevice {
public:
    HidStream(std::weak_ptr<HidDriver> driver, std::shared_ptr<HidInstance> instance)
        : driver_(std::move(driver)), instance_(std::move(instance)) {}

    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void*, DWORD, DWORD* returned) override {
        // The locked pointer keeps the driver alive until Control returns, even if its owner lets
        // go meanwhile.
        auto driver = driver_.lock();
        if (!driver) {
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        return driver->Control(*instance_, code, in, inSize, returned);
    }

private:
    // Weak, so that a stream left open does not keep the driver alive.
    std::weak_ptr<HidDriver> driver_;
    // Strong, so that Control can still read the instance's live flag after Deinit has dropped it
    // from the list.
    std::shared_ptr<HidInstance> instance_;
};

// The driver parameter as text, read no further than a registry path can reach.
std::u16string ParamText(const void* param) {
    std::u16string text;
    if (!param) return text;
    const auto* p = static_cast<const char16_t*>(param);
    // The limit is tested before the unit is read, so longer text is cut at MAX_PATH units.
    for (size_t i = 0; i < MAX_PATH && p[i]; ++i) text.push_back(p[i]);
    return text;
}

}  // namespace

std::shared_ptr<DriverInstance> HidDriver::Init(unsigned index, const std::u16string& key, const void* param,
                                                DWORD*) {
    auto instance = std::make_shared<HidInstance>(*this, index, key);
    // Filled in before the instance joins the list, so no other thread sees it without its class
    // key.
    instance->classKey = ParamText(param);
    std::lock_guard lock(mutex_);
    instances_.push_back(instance);
    return instance;
}

void HidDriver::Deinit(DriverInstance& instance) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(instances_.begin(), instances_.end(),
                           [&](const auto& i) { return i.get() == &instance; });
    // An instance that is no longer listed is ignored, so a second Deinit changes nothing.
    if (it == instances_.end()) return;
    (*it)->live = false;
    (*it)->reportWindow = 0;
    // The two fields are cleared before this because an open stream may still hold the instance;
    // its next control call then fails with ERROR_NOT_READY.
    instances_.erase(it);
}

std::shared_ptr<StreamDevice> HidDriver::Open(unsigned index, DWORD access, DWORD disposition, DWORD* error) {
    std::shared_ptr<HidInstance> instance;
    {
        std::lock_guard lock(mutex_);
        // Searches from the newest back: if two instances were loaded with index 0, "BHI0:" opens
        // the later one.
        for (auto it = instances_.rbegin(); it != instances_.rend() && !instance; ++it)
            if ((*it)->Index() == index) instance = *it;
    }
    // Built from the index because a failed open is traced as well, and then there is no instance
    // to ask for its name.
    std::u16string name(Prefix());
    name += static_cast<char16_t>(u'0' + index);
    name += u':';
    device_.TraceLog().Record("driver", {{"op", "open"},
                                         {"name", name},
                                         {"access", access},
                                         {"disposition", disposition},
                                         {"ok", instance != nullptr}});
    if (!instance) {
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // weak_from_this requires the driver to be owned by a shared_ptr, as Bluetooth does.
    return std::make_shared<HidStream>(weak_from_this(), std::move(instance));
}

BOOL HidDriver::Control(HidInstance& instance, DWORD code, const void* in, DWORD inSize, DWORD* returned) {
    // The input argument is a value, not an address: it is traced and stored, never read through.
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
    DWORD error = ERROR_SUCCESS;
    {
        // The live test and the store share one lock, so Deinit cannot slip between them and leave
        // a window on a dead instance. A wrong code or size is reported ahead of a dead instance.
        // A value of 0 is accepted and withdraws the window.
        std::lock_guard lock(mutex_);
        if (code != kSetReportWindow || inSize != sizeof(uint32_t))
            error = ERROR_INVALID_PARAMETER;
        else if (!instance.live)
            error = ERROR_NOT_READY;  // deactivated while the device was open
        else
            instance.reportWindow = value;
    }
    device_.TraceLog().Record(
        "driver",
        {{"op", "ioctl"}, {"code", code}, {"in", value}, {"size", inSize}, {"ok", error == ERROR_SUCCESS}});
    *returned = 0;
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

std::string HidDriver::Target(uint32_t* window) {
    bool loaded = false;
    {
        // Both answers are taken under one lock and so describe the same moment.
        std::lock_guard lock(mutex_);
        loaded = !instances_.empty();
        *window = ReportWindowLocked();
    }
    if (!loaded) return "driver not loaded";
    if (!*window) return "no report window";
    if (!IsWindow(HWND(*window))) return "window gone";
    return {};
}

std::string HidDriver::Post(const WireReport& report, uint32_t window) {
    UINT message = 0;
    {
        std::lock_guard lock(mutex_);
        message = reportMessage_;
    }
    if (!message) {
        // Registered outside the lock; if two threads get here together, the same string gives
        // both the same number.
        message = RegisterWindowMessageW(std::u16string(kReportMessage).c_str());
        std::lock_guard lock(mutex_);
        // A failed registration stores 0, so the next report tries again.
        reportMessage_ = message;
    }
    // A failed registration and a refused post give the same reason as a missing window.
    if (!message || !PostMessageW(HWND(window), message, WPARAM(report.wParam), LPARAM(report.lParam)))
        return "window gone";
    return {};
}

uint32_t HidDriver::ReportWindow() const {
    std::lock_guard lock(mutex_);
    return ReportWindowLocked();
}

uint32_t HidDriver::ReportWindowLocked() const {
    // The caller must hold mutex_. The newest instance that has a window wins: with windows 0x10,
    // 0x20 and 0 in loading order the result is 0x20.
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it)
        if ((*it)->reportWindow) return (*it)->reportWindow;
    return 0;
}

bool HidDriver::Loaded() const {
    std::lock_guard lock(mutex_);
    return !instances_.empty();
}

size_t HidDriver::InstanceCount() const {
    std::lock_guard lock(mutex_);
    return instances_.size();
}

std::u16string HidDriver::ClassKey() const {
    std::lock_guard lock(mutex_);
    // Takes the newest instance even if its class key is empty, and returns a copy that stays
    // valid after the lock is released.
    return instances_.empty() ? std::u16string() : instances_.back()->classKey;
}

}  // namespace ce
