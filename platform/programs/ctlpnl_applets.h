// The control-panel host's side of the applet protocol: one applet library, loaded and
// asked for its applets, and the checks that keep a misbehaving library from costing the
// host more than its own entries. Everything left out is traced as `controlpanel` `skip`.
#pragma once

#include <windows.h>
#include <cpl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ce::ctlpnl {

// One applet as its library described it.
struct Applet {
    int index = 0;
    std::u16string name;  // 1 to 31 characters
    std::u16string info;  // at most 63 characters; a longer, unterminated text is cut
    HICON icon{};         // as the applet gave it; null when it gave none
    LONG lData = 0;
};

class AppletLibrary {
public:
    // More applets than this in one library is taken for garbage, not for a catalogue.
    static constexpr int kMaxApplets = 256;

    // Loads the library and sends CPL_INIT and CPL_GETCOUNT with `host` as the window. Null
    // when the library is skipped: it does not load, has no CPlApplet, answers CPL_INIT with
    // 0, or reports a negative or absurd count.
    static std::unique_ptr<AppletLibrary> Load(const std::u16string& path, HWND host);
    // CPL_STOP for each applet, CPL_EXIT, then the library is released.
    ~AppletLibrary();
    AppletLibrary(const AppletLibrary&) = delete;
    AppletLibrary& operator=(const AppletLibrary&) = delete;

    const std::u16string& FileName() const { return fileName_; }
    int Count() const { return count_; }

    // CPL_NEWINQUIRE on a record filled with a pattern first. Null when the applet left it
    // unusable: size not set, a name that is empty or not terminated within its 32 characters.
    std::optional<Applet> Inquire(int index);
    // Opens the applet: CPL_STARTWPARMS with `extra` when there is one, falling back to
    // CPL_DBLCLK when the applet does not handle it. True when the applet reported success.
    bool OpenApplet(const Applet& applet, const std::u16string* extra);

private:
    AppletLibrary(HMODULE module, APPLET_PROC proc, HWND host, std::u16string fileName, int count);

    HMODULE module_{};
    APPLET_PROC proc_;
    HWND host_{};
    std::u16string fileName_;
    int count_;
    std::vector<LONG> lData_;  // per applet, for CPL_STOP
};

// Traces why a library (applet < 0) or one applet of it is left out.
void TraceSkip(const std::u16string& library, int applet, const char* reason);

}  // namespace ce::ctlpnl
