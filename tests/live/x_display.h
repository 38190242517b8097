// What the live window's tests need of the host: a virtual X server of their own, programs
// run against it (xdotool, xwd), the runner in the background, and the pictures they read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/live/xwd_file.h"

namespace live_test {

// A program of this machine found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// A program running in the background, its output in a file; ended when it goes out of scope.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::filesystem::path& log);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    // Its exit status once it has ended within `limit` (127 when it never started); nothing
    // when it still runs.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Xvfb on a display number it picks itself, what it says in `log`; stopped when it goes out
// of scope.
class XServer {
public:
    explicit XServer(const std::filesystem::path& log = "/dev/null");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Error() const { return error_; }  // "" once it runs
    // False once the server has ended (its status in Error()).
    bool Running();
    const std::string& Display() const { return display_; }
    std::vector<std::string> Environment() const;
    // Runs a program against this display to its end; its standard output, or nothing when
    // it failed or did not end within `limit`.
    std::optional<std::string> Run(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

    // Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool Close(const std::string& window) const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string display_;
    std::string error_;
};

std::optional<Picture> ReadPng(const std::filesystem::path& file);
bool WritePng(const std::filesystem::path& file, const Picture& picture);

}  // namespace live_test
