/*
 * Runs host programs as child processes, among them a private Xvfb server, and converts PNG files
 * to and from Picture. Child, the XServer constructor and Run start programs through Spawn and
 * collect their exit through WaitFor. The constructor learns the display number from a pipe, and
 * Environment and Close then depend on it, so Error() has to be checked first. A status from
 * WaitFor means the process is reaped and its pid may be reused, so Child remembers status_ and
 * XServer remembers ended_ to avoid waiting on or signalling that pid again.
 */
#include "tests/live/x_display.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace live_test {

namespace {

using Clock = std::chrono::steady_clock;

// Builds the null-terminated array that posix_spawnp expects. The pointers lead into `strings`,
// which must outlive the result and stay unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// This process's environment with `overrides` (NAME=VALUE) in place, and without Wayland.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "WAYLAND_DISPLAY";
        // An inherited entry whose name is overridden is left out, so the program does not find
        // two values for it: with DISPLAY=:5 as an override, an inherited DISPLAY=:0 is skipped.
        for (const auto& o : overrides) replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions) {
    // The copies give Pointers strings it may hand out as char*, and they live until posix_spawnp
    // has returned. argv needs at least the program's name, which is looked up on PATH when it has
    // no slash.
    std::vector<std::string> args = argv, vars = MergedEnvironment(env);
    auto a = Pointers(args), v = Pointers(vars);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], actions, nullptr, a.data(), v.data()) != 0) return -1;
    return pid;
}

// Polls every 20 ms until the process ends or the limit passes. The check comes before the
// deadline test, so a limit of zero still looks once. Death by a signal is given as 128 plus its
// number, as shells do: SIGKILL, 9, gives 137.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        if (Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks with SIGTERM and forces with SIGKILL after 20 seconds; the second wait reaps the killed
// process. Call it only for a child not yet reaped, since otherwise the pid may belong to another
// process.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (!WaitFor(pid, std::chrono::seconds(20))) {
        kill(pid, SIGKILL);
        WaitFor(pid, std::chrono::seconds(20));
    }
}

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        // Steps over the colon; after the last entry it passes the end and stops the loop. For
        // "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14.
        start = end + 1;
    }
    return "";
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of the log: descriptor 2 becomes a copy of 1 as it is by then, so
    // both streams share one file and one write position.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_ = Spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) status_ = 127;  // as a shell says of a program it cannot run: nobody waits for it
}

Child::~Child() {
    if (pid_ > 0 && !status_) Stop(pid_);
}

std::optional<int> Child::WaitExit(std::chrono::milliseconds limit) {
    // A known status is returned again without waiting, as a reaped process cannot be waited for
    // twice. After a timeout status_ stays empty, so the call can be repeated.
    if (status_ || pid_ <= 0) return status_;
    status_ = WaitFor(pid_, limit);
    return status_;
}

XServer::XServer(const std::filesystem::path& log) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        error_ = "Xvfb is not installed (Debian's xvfb; tools/setup.sh installs it)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may be the very number the write end is to take.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Descriptor 3 is the one named to -displayfd below.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // No reset each time the last client leaves: the tests' clients come and go, and the next one
    // must find the server up.
    pid_ = Spawn({xvfb, "-displayfd", "3", "-screen", "0", "800x800x24", "-nolisten", "tcp", "-noreset"}, {},
                 &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the read below meets end of file if Xvfb dies early, instead of
    // waiting out the full 120 seconds.
    close(fds[1]);
    if (pid_ <= 0) {
        close(fds[0]);
        error_ = "Xvfb did not start";
        return;
    }
    // Xvfb writes its display number once it takes clients; a loaded machine may take a while.
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // The short poll brings the loop back to its deadline check even when nothing arrives.
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        // The process may still be running here; pid_ is set, so the destructor stops it.
        error_ = "Xvfb gave no display number";
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ > 0 && !ended_) Stop(pid_);
}

bool XServer::Running() {
    if (pid_ <= 0 || ended_) return false;
    // A zero limit makes this a single look. It also reaps an ended server, hence ended_, which
    // keeps the destructor from signalling the old pid.
    if (auto status = WaitFor(pid_, std::chrono::milliseconds(0))) {
        ended_ = true;
        error_ = "Xvfb ended with status " + std::to_string(*status);
        return false;
    }
    return true;
}

std::vector<std::string> XServer::Environment() const {
    // A video driver chosen for the whole session (a headless one, say) would not show here.
    return {"DISPLAY=" + display_, "SDL_VIDEODRIVER="};
}

// Reads all output before waiting for the exit, since a program that fills the pipe would block
// and never end. Only standard output is captured, and it is dropped when the exit status is not
// zero.
std::optional<std::string> XServer::Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) const {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = Spawn(argv, Environment(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // End of file comes only when every write end is closed, this process's own included.
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    const auto end = Clock::now() + limit;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[65536];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        if (Clock::now() >= end) break;
    }
    // Closed before the wait, so that a program still writing past the deadline gets an error
    // instead of blocking on a full pipe.
    close(fds[0]);
    // Waits for what is left of the limit, but at least one second, so a program that closed its
    // output right at the deadline can still exit normally.
    auto status = WaitFor(pid, std::max(std::chrono::milliseconds(1000),
                                        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())));
    if (!status) Stop(pid);
    if (!status || *status != 0) return std::nullopt;
    return out;
}

bool XServer::Close(const std::string& window) const {
    ::Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    // The window id must be decimal text, as stoul reads base 10 here.
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // True means that the request was sent, not that the window has closed; the program decides
    // that itself.
    const bool sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0;
    // Waits until the server has handled the event before the connection goes away.
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

std::optional<Picture> ReadPng(const std::filesystem::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    // Has libpng convert whatever the file holds to 8-bit RGB. It must be set before
    // PNG_IMAGE_SIZE, which works from the format: a 2 by 2 picture then takes 12 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        picture.rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return picture;
}

// picture.rgb must hold width * height pixels, because libpng reads that many from the buffer. The
// casts keep the low 8 bits, so 0x123456 becomes the bytes 12, 34, 56 and anything above is
// dropped.
bool WritePng(const std::filesystem::path& file, const Picture& picture) {
    std::vector<unsigned char> bytes;
    bytes.reserve(picture.rgb.size() * 3);
    for (uint32_t p : picture.rgb) bytes.insert(bytes.end(), {static_cast<unsigned char>(p >> 16),
                                                              static_cast<unsigned char>(p >> 8),
                                                              static_cast<unsigned char>(p)});
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace live_test
