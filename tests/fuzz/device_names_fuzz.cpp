// The paired-device tree as another program may have left it: any device-key name, service
// id text and values under the HID profile. Discovery reads only well-formed keys, and a
// service id reads as a GUID only in its one braced form.
#include <windows.h>

#include <span>
#include <string>

#include "platform/registry/hive.h"

#include "link/discovery.h"
#include "tests/fuzz/device_harness.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

int g_seen = 0;

LONG Count(DWORD, const PairedDevice* device) {
    fuzz::Require(device->address <= 0xFFFFFFFFFFFFull, "a device address has 48 bits");
    ++g_seen;
    return 1;
}

bool BracedGuid(const std::u16string& s) {
    if (s.size() != 38 || s[0] != u'{' || s[37] != u'}') return false;
    for (size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        char16_t c = s[i];
        bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ce::Device& device = fuzz::TheDevice();
    fuzz::Input in(data, size);
    std::u16string keyName = in.Wide(60);
    std::u16string serviceId = in.Wide(80);
    std::u16string name = in.Wide(300);
    uint32_t active = in.U32();
    std::string_view sdp = in.Rest();

    GUID id{};
    BOOL parsed = ParseServiceId(serviceId.c_str(), &id);
    fuzz::Require(!parsed == !BracedGuid(serviceId), "only a braced GUID reads as one");

    const std::u16string root = u"HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device\\hid";
    ce::Hive& hive = device.Registry();
    if (!keyName.empty() && keyName.find(u'\\') == std::u16string::npos && keyName.size() <= ce::kMaxRegName) {
        const std::u16string key = root + u"\\" + keyName;
        hive.SetStringAt(key, u"service_id", serviceId);
        hive.SetStringAt(key, u"name", name);
        hive.SetDwordAt(key, u"active", active);
        hive.SetValueAt(key, u"sdp_record", REG_BINARY,
                        std::span(reinterpret_cast<const uint8_t*>(sdp.data()), sdp.size()));
    }
    g_seen = 0;
    LockDiscovery();
    EnumPairedDevices(0, Count);
    FindPairedMouse();
    UnlockDiscovery();
    hive.DeleteKeyAt(root);
    device.TraceLog().Clear();
    return 0;
}
