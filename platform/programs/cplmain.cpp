/*
 * Answers control-panel messages from a fixed table, where an applet's position is the index that
 * the messages carry. Inquiries copy table strings into the host's buffers, while the two opening
 * messages go through Open, which runs a modal page and reports how that went. The success value
 * differs between messages, so each case translates its own result. Library() publishes the entry
 * point under the name that hosts look up.
 */
#include "platform/programs/cplmain.h"

#include <cwchar>
#include <iterator>

#include "platform/kernel/loader.h"
#include "platform/programs/cplmain_page.h"

namespace ce::cplmain {

namespace {

struct Applet {
    const WCHAR* name;  // what Settings shows, at most 31 characters
    const WCHAR* info;
    const WCHAR* idName;  // CPL_IDNAME
    const WCHAR* icon;    // a system icon
};

// The order is the device's: callers name applets by index ("cplmain.cpl,23").
const Applet kApplets[] = {
    {u"Owner Information", u"Your name and contact details", u"Owner", IDI_APPLICATION},
    {u"Sounds & Notifications", u"Sounds, reminders and alerts", u"Sounds", IDI_APPLICATION},
    {u"Today", u"Today screen appearance and items", u"Today", IDI_APPLICATION},
    {u"Buttons", u"Program buttons and the up/down control", u"Buttons", IDI_APPLICATION},
    {u"Input", u"Input methods and word completion", u"Input", IDI_APPLICATION},
    {u"Menus", u"Start menu and New menu items", u"Menus", IDI_APPLICATION},
    {u"Password", u"Device password", u"Password", IDI_HAND},
    {u"Backlight", u"Backlight time-out and brightness", u"Backlight", IDI_APPLICATION},
    {u"Clock & Alarms", u"Time, date and alarms", u"Clock", IDI_APPLICATION},
    {u"Memory", u"Storage and program memory", u"Memory", IDI_APPLICATION},
    {u"Power", u"Battery and power-off settings", u"Power", IDI_APPLICATION},
    {u"Regional Settings", u"Number, currency, time and date formats", u"Regional", IDI_APPLICATION},
    {u"Remove Programs", u"Programs in storage memory", u"Remove", IDI_APPLICATION},
    {u"Screen", u"Alignment, orientation and ClearType", u"Screen", IDI_APPLICATION},
    {u"About", u"Version, device ID and copyrights", u"About", IDI_ASTERISK},
    {u"Certificates", u"Personal and root certificates", u"Certificates", IDI_APPLICATION},
    {u"Error Reporting", u"Sending of error reports", u"ErrorReporting", IDI_EXCLAMATION},
    {u"Wireless Modem", u"Use the device as a modem", u"WirelessModem", IDI_APPLICATION},
    {u"Beam", u"Receiving of incoming beams", u"Beam", IDI_APPLICATION},
    {u"Connections", u"Internet, work and modem connections", u"Connections", IDI_APPLICATION},
    {u"Network Cards", u"Network adapters and their settings", u"NetworkCards", IDI_APPLICATION},
    {u"Microphone", u"Microphone gain control", u"Microphone", IDI_APPLICATION},
    {u"Storage Card", u"Storage card formatting", u"StorageCard", IDI_APPLICATION},
    {u"Bluetooth", u"Bluetooth radio and paired devices", u"Bluetooth", IDI_APPLICATION},
};
constexpr int kCount = static_cast<int>(sizeof(kApplets) / sizeof(kApplets[0]));
// This proves only that row 23 exists, not that it is the Bluetooth row. A row inserted further up
// would still compile, yet Open would then show the Bluetooth page for Storage Card.
static_assert(kBluetoothApplet < kCount);

// The test is made on the full LPARAM, before callers narrow it to int, so a large value cannot
// wrap round to a valid index.
bool Valid(LPARAM applet) {
    return applet >= 0 && applet < kCount;
}

// The pages of an applet without settings of its own show what it is about.
class InfoPage : public PageContent {
public:
    explicit InfoPage(const Applet& applet) : applet_(applet) {}
    void Build(HWND page) override { AddLabel(page, 100, 0, applet_.info); }

private:
    // A reference is enough because it refers to a row of the static table, which outlives every
    // page.
    const Applet& applet_;
};

// The capacity counts characters including the terminator and must be at least 1. With 32, at most
// 31 characters are copied and longer text is cut, so the result is terminated either way.
void CopyText(WCHAR* out, size_t capacity, const WCHAR* text) {
    size_t n = 0;
    for (; text[n] && n + 1 < capacity; ++n) out[n] = text[n];
    out[n] = 0;
}

// Returns 0 once the structure is filled and 1 when the index or pointer is unusable, in which
// case nothing is written.
LONG Inquire(LPARAM index, NEWCPLINFO* info) {
    if (!Valid(index) || !info) return 1;
    const Applet& a = kApplets[index];
    info->dwSize = sizeof(NEWCPLINFO);
    info->dwFlags = 0;
    info->dwHelpContext = 0;
    info->lData = static_cast<LONG>(index);
    info->hIcon = LoadIconW(nullptr, a.icon);
    CopyText(info->szName, std::size(info->szName), a.name);
    CopyText(info->szInfo, std::size(info->szInfo), a.info);
    info->szHelpFile[0] = 0;
    return 0;
}

// The index must have passed Valid. The content object can live in this stack frame because
// RunPage is modal. The result is 0 after a page was shown, otherwise an error code.
DWORD Open(int index, int page) {
    if (index == kBluetoothApplet) return RunBluetoothPage(page);
    InfoPage content(kApplets[index]);
    return RunPage(index, page, kApplets[index].name, content);
}

// The page number of CPL_STARTWPARMS: decimal digits only.
bool ParsePage(const WCHAR* text, int* page) {
    if (!text || !*text) return false;
    int value = 0;
    for (const WCHAR* p = text; *p; ++p) {
        // The limit is tested before the next digit is added, so the largest value that can result
        // is 10009 (1000 followed by a 9) and the int cannot overflow. The real page limit is
        // applied by the caller.
        if (*p < u'0' || *p > u'9' || value > 1000) return false;
        value = value * 10 + (*p - u'0');
    }
    *page = value;
    return true;
}

// A count, not the highest page: Bluetooth accepts pages 0 and 1, the other applets only page 0.
int PageCount(int index) {
    return index == kBluetoothApplet ? 2 : 1;
}

}  // namespace

LONG CALLBACK CPlApplet(HWND, UINT message, LPARAM lParam1, LPARAM lParam2) {
    switch (message) {
        case CPL_INIT:
            // Nonzero tells the host that the library is ready; zero would make it give up on the
            // library.
            return 1;
        case CPL_GETCOUNT:
            return kCount;
        case CPL_NEWINQUIRE:
            return Inquire(lParam1, reinterpret_cast<NEWCPLINFO*>(lParam2));
        case CPL_INQUIRE:
            return 1;  // no resources: the host asks CPL_NEWINQUIRE
        case CPL_IDNAME:
            if (!Valid(lParam1) || !lParam2) return 1;
            // The message carries no buffer size, so 32 is a fixed bound. The copy stops at the
            // terminator, and the longest name in the table has 14 characters.
            CopyText(reinterpret_cast<WCHAR*>(lParam2), 32, kApplets[lParam1].idName);
            return 0;
        case CPL_DBLCLK:
            if (!Valid(lParam1)) return 1;
            return Open(static_cast<int>(lParam1), 0) == 0 ? 0 : 1;
        case CPL_STARTWPARMS: {
            int page = 0;
            // Valid comes first because PageCount takes an index already known to be good. For
            // applet 23, "1" opens the device list, while "2" is refused since 2 is not below the
            // page count.
            if (!Valid(lParam1) || !ParsePage(reinterpret_cast<const WCHAR*>(lParam2), &page) ||
                page >= PageCount(static_cast<int>(lParam1)))
                return FALSE;
            // The sense is the reverse of CPL_DBLCLK: here TRUE means handled, there 0 means
            // success.
            return Open(static_cast<int>(lParam1), page) == 0 ? TRUE : FALSE;
        }
        default:  // CPL_SELECT, CPL_STOP, CPL_EXIT: nothing is kept between messages
            return 0;
    }
}

std::shared_ptr<const BuiltinLibrary> Library() {
    auto library = std::make_shared<BuiltinLibrary>();
    library->exports["CPlApplet"] = reinterpret_cast<void*>(&CPlApplet);
    return library;
}

}  // namespace ce::cplmain
