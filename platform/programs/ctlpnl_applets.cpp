/*
 * Drives one control-panel library through its CPlApplet entry point, from loading to release.
 * Load sends CPL_INIT and CPL_GETCOUNT and hands back an object only when both answers are usable;
 * Inquire then validates one applet's record and OpenApplet starts it. Inquire also stores each
 * accepted applet's lData in the object, because the destructor hands it back with CPL_STOP before
 * CPL_EXIT and the unload.
 */
#include "platform/programs/ctlpnl_applets.h"

#include <cstring>
#include <exception>

#include "platform/kernel/device.h"

namespace ce::ctlpnl {

namespace {

// What the host writes into the record before each inquiry: a field still holding it was
// not written by the applet.
constexpr unsigned char kPatternByte = 0xA5;
// kPatternByte repeated over four bytes, so a DWORD field the memset filled compares equal to it;
// the two constants must change together.
constexpr DWORD kPatternWord = 0xA5A5A5A5u;

std::u16string FileNameOf(const std::u16string& path) {
    auto slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The file name of the loaded module as the store spells it.
std::u16string ModuleFileName(HMODULE module, const std::u16string& fallback) {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    return n ? FileNameOf(std::u16string(path, n)) : FileNameOf(fallback);
}

// The scan stops at the array's own length, so a field without a null gives nullopt instead of a
// read past its end. An untouched, pattern-filled field holds no null either.
template <size_t N>
std::optional<std::u16string> Terminated(const WCHAR (&field)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!field[i]) return std::u16string(field, i);
    return std::nullopt;
}

}  // namespace

void TraceSkip(const std::u16string& library, int applet, const char* reason) {
    std::vector<TraceField> fields{{"op", "skip"}, {"library", library}};
    if (applet >= 0) fields.emplace_back("applet", applet);
    fields.emplace_back("reason", reason);
    Device::Current().TraceLog().Record("controlpanel", std::move(fields));
}

// count sizes lData_, so Load checks its range before constructing.
AppletLibrary::AppletLibrary(HMODULE module, APPLET_PROC proc, HWND host, std::u16string fileName, int count)
    : module_(module),
      proc_(proc),
      host_(host),
      fileName_(std::move(fileName)),
      count_(count),
      lData_(count, 0) {}

std::unique_ptr<AppletLibrary> AppletLibrary::Load(const std::u16string& path, HWND host) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::string reason = "cannot load (error " + std::to_string(GetLastError()) + ")";
        TraceSkip(FileNameOf(path), -1, reason.c_str());
        return nullptr;
    }
    std::u16string name = ModuleFileName(module, path);
    auto proc = reinterpret_cast<APPLET_PROC>(GetProcAddress(module, u"CPlApplet"));
    if (!proc) {
        TraceSkip(name, -1, "no CPlApplet");
        FreeLibrary(module);
        return nullptr;
    }
    if (proc(host, CPL_INIT, 0, 0) == 0) {
        TraceSkip(name, -1, "CPL_INIT failed");
        FreeLibrary(module);
        return nullptr;
    }
    LONG count = proc(host, CPL_GETCOUNT, 0, 0);
    // Zero passes and gives a library with no applets; 256 passes and 257 is refused.
    if (count < 0 || count > kMaxApplets) {
        TraceSkip(name, -1, count < 0 ? "negative applet count" : "absurd applet count");
        // CPL_INIT has succeeded by this point, so CPL_EXIT has to balance it before the unload;
        // the earlier failures only free the module.
        proc(host, CPL_EXIT, 0, 0);
        FreeLibrary(module);
        return nullptr;
    }
    return std::unique_ptr<AppletLibrary>(new AppletLibrary(module, proc, host, std::move(name), count));
}

AppletLibrary::~AppletLibrary() {
    // A host being ended (its thread unwinding) is not a host closing: the kernel releases
    // the library with the process, without its exit steps, as for any ended program.
    if (std::uncaught_exceptions() > 0) return;
    // An applet that was never inquired, or whose record was refused, gets 0 here. The calls run
    // code inside module_, so FreeLibrary must come last.
    for (int i = 0; i < count_; ++i) proc_(host_, CPL_STOP, i, lData_[i]);
    proc_(host_, CPL_EXIT, 0, 0);
    FreeLibrary(module_);
}

std::optional<Applet> AppletLibrary::Inquire(int index) {
    if (index < 0 || index >= count_) return std::nullopt;
    NEWCPLINFO record;
    std::memset(static_cast<void*>(&record), kPatternByte, sizeof record);
    proc_(host_, CPL_NEWINQUIRE, index, reinterpret_cast<LPARAM>(&record));
    // An applet that ignores the message leaves the pattern here, so this test comes before any
    // other field is believed.
    if (record.dwSize != sizeof(NEWCPLINFO)) {
        TraceSkip(fileName_, index, "record size not set");
        return std::nullopt;
    }
    auto name = Terminated(record.szName);
    if (!name) {
        TraceSkip(fileName_, index, "name not terminated");
        return std::nullopt;
    }
    if (name->empty()) {
        TraceSkip(fileName_, index, "empty name");
        return std::nullopt;
    }
    Applet applet;
    applet.index = index;
    applet.name = *name;
    // The description only decorates the entry: an unterminated one is cut, not fatal.
    auto info = Terminated(record.szInfo);
    applet.info = info ? *info : std::u16string(record.szInfo, 63);
    if (record.hIcon.value != kPatternWord) applet.icon = record.hIcon;
    applet.lData = static_cast<DWORD>(record.lData) == kPatternWord ? 0 : record.lData;
    lData_[index] = applet.lData;
    return applet;
}

bool AppletLibrary::OpenApplet(const Applet& applet, const std::u16string* extra) {
    Device::Current().TraceLog().Record("controlpanel", {{"op", "open"},
                                                         {"library", fileName_},
                                                         {"applet", applet.index},
                                                         {"name", applet.name},
                                                         {"params", extra ? *extra : std::u16string()}});
    // The two messages report in opposite senses: nonzero from CPL_STARTWPARMS means handled,
    // while 0 from CPL_DBLCLK means success. An empty but non-null extra is still sent.
    if (extra && proc_(host_, CPL_STARTWPARMS, applet.index, reinterpret_cast<LPARAM>(extra->c_str())))
        return true;
    return proc_(host_, CPL_DBLCLK, applet.index, applet.lData) == 0;
}

}  // namespace ce::ctlpnl
