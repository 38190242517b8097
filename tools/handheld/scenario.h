// A scenario: the steps of one run of the simulated handheld, each with the line it came
// from. The parser checks every step completely, so a scenario that parses runs to the end
// unless the device itself disagrees. Each command is a record of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace handheld {

// When a command may come: before the boot, after it, or either side.
enum class Phase { BeforeBoot, Boot, AfterBoot, Either };

// One condition on a field of a trace event: equal to a value, or (with a pattern) a
// regular-expression search over the field's text.
struct FieldMatch {
    std::string key;
    std::string value;
    std::optional<std::regex> pattern;
};

// Where in device time an expected event may lie.
struct TimeWindow {
    enum class Kind { Any, At, Between, Within } kind = Kind::Any;
    uint64_t from = 0, to = 0;  // At: from; Between: from..to; Within: to ms after the previous match
};

// An event of the trace's schema with conditions on its fields and its time.
struct EventPattern {
    std::string event;
    std::vector<FieldMatch> fields;
    TimeWindow when;
};

// `[for DURATION] [rate R]`: a report sent once (duration 0) or repeated at R a second.
struct Repeat {
    int64_t durationMs = 0;
    int64_t rate = 125;
};

// Which windows an `expect window` or a `tap window` names: by title, by class, or a control
// by its id.
struct WindowSelector {
    enum class By { Title, Class, Id } by = By::Title;
    std::u16string name;  // the title or the class name
    uint32_t id = 0;      // a control id
};

struct WindowCheck {
    enum class Kind {
        Exists,
        Missing,
        Visible,
        Hidden,
        Front,
        Enabled,
        Disabled,
        Checked,  // a check box or radio button (BM_GETCHECK)
        Unchecked,
        Text,
        Count
    } kind = Kind::Exists;
    std::string text;   // Text: the expected window text
    int64_t count = 0;  // Count
};

namespace step {

struct Screen {
    static constexpr Phase kPhase = Phase::BeforeBoot;
    int width = 240, height = 320;
};
struct DeviceFresh {
    static constexpr Phase kPhase = Phase::BeforeBoot;
};
struct DeviceKept {
    static constexpr Phase kPhase = Phase::BeforeBoot;
    std::filesystem::path folder;  // relative to the output folder unless absolute
};
struct Boot {
    static constexpr Phase kPhase = Phase::Boot;
};
struct RegImport {
    static constexpr Phase kPhase = Phase::Either;
    std::filesystem::path file;
    std::string text;  // the .reg file's bytes
};
struct RegSet {
    static constexpr Phase kPhase = Phase::Either;
    std::u16string key;   // full path with its root
    std::u16string name;  // empty: the default value
    uint32_t type = 0;
    std::string data;  // the value's bytes
};
struct RegDelete {
    static constexpr Phase kPhase = Phase::Either;
    std::u16string key;
    std::optional<std::u16string> name;  // none: the key with its subtree
};
struct FilePut {
    static constexpr Phase kPhase = Phase::Either;
    std::u16string devicePath;
    std::string data;
};
struct FileRemove {
    static constexpr Phase kPhase = Phase::Either;
    std::u16string devicePath;
};
struct Start {
    static constexpr Phase kPhase = Phase::AfterBoot;
    std::u16string program;  // device path
    std::string commandLine;
};
struct Radio {
    static constexpr Phase kPhase = Phase::AfterBoot;
    uint32_t mode = 0;  // 0 off, 1 connectable, 2 discoverable
};
struct RadioFail {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int count = 0;  // -1: every attempt, 0: none
};
struct Fail {
    static constexpr Phase kPhase = Phase::AfterBoot;
    std::string fault;
    int count = 1;  // -1: every call, 0: clear
};
struct MousePair {
    static constexpr Phase kPhase = Phase::AfterBoot;
};
struct MouseUnpair {
    static constexpr Phase kPhase = Phase::AfterBoot;
};
struct MouseConnect {
    static constexpr Phase kPhase = Phase::AfterBoot;
};
struct MouseDisconnect {
    static constexpr Phase kPhase = Phase::AfterBoot;
};
struct MouseMove {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int dx = 0, dy = 0;
    Repeat repeat;  // a duration spreads the motion over it
};
struct MouseButton {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int button = 0;  // 0 left, 1 right, 2 middle
    bool pressed = false;
};
struct MouseClick {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int button = 0;
    int64_t holdMs = 100;
};
struct MouseWheel {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int notches = 0;  // positive: up
    Repeat repeat;
};
struct MouseRaw {
    static constexpr Phase kPhase = Phase::AfterBoot;
    uint32_t wParam = 0, lParam = 0;
    Repeat repeat;
};
struct Tap {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int x = 0, y = 0;
    int64_t holdMs = 50;
};
struct TapWindow {
    static constexpr Phase kPhase = Phase::AfterBoot;
    WindowSelector selector;  // the frontmost visible window so named is tapped at its centre
    int64_t holdMs = 50;
};
struct Drag {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t durationMs = 200;
};
struct Key {
    static constexpr Phase kPhase = Phase::AfterBoot;
    enum class Action { Press, Release, Tap };
    int vk = 0;
    Action action = Action::Tap;
};
struct Type {
    static constexpr Phase kPhase = Phase::AfterBoot;
    std::u16string text;  // each character through its key, or as the input panel sends it
};
struct Wait {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int64_t ms = 0;
};
struct Answer {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int button = 0;  // IDOK...
};
struct Screenshot {
    static constexpr Phase kPhase = Phase::AfterBoot;
    std::string file;  // in the output folder
};
struct ExpectEvent {
    static constexpr Phase kPhase = Phase::AfterBoot;
    EventPattern pattern;
};
struct ExpectNoEvent {
    static constexpr Phase kPhase = Phase::AfterBoot;
    EventPattern pattern;
};
struct ExpectEventCount {
    static constexpr Phase kPhase = Phase::AfterBoot;
    EventPattern pattern;
    int64_t count = 0;
};
struct ExpectWindow {
    static constexpr Phase kPhase = Phase::AfterBoot;
    WindowSelector selector;
    std::vector<WindowCheck> checks;  // never empty
};
struct ExpectProcess {
    static constexpr Phase kPhase = Phase::AfterBoot;
    enum class Kind { Running, Gone, Count } kind = Kind::Running;
    std::u16string exeName;
    int64_t count = 0;
};
struct ExpectFile {
    static constexpr Phase kPhase = Phase::Either;
    enum class Kind { Exists, Missing, Contains, Matches } kind = Kind::Exists;
    std::u16string devicePath;
    std::string text;  // Contains: the text; Matches: the pattern's source
    std::optional<std::regex> pattern;
    std::optional<int64_t> count;  // Contains: exactly this many times
};
struct ExpectRegistry {
    static constexpr Phase kPhase = Phase::Either;
    std::u16string key;
    std::u16string name;
    std::optional<std::string> equals;  // none: the value is missing
};
struct ExpectPixel {
    static constexpr Phase kPhase = Phase::AfterBoot;
    int x = 0, y = 0;
    uint32_t rgb = 0;  // 0xRRGGBB
};

}  // namespace step

using Action =
    std::variant<step::Screen, step::DeviceFresh, step::DeviceKept, step::Boot, step::RegImport, step::RegSet,
                 step::RegDelete, step::FilePut, step::FileRemove, step::Start, step::Radio, step::RadioFail,
                 step::Fail, step::MousePair, step::MouseUnpair, step::MouseConnect, step::MouseDisconnect,
                 step::MouseMove, step::MouseButton, step::MouseClick, step::MouseWheel, step::MouseRaw,
                 step::Tap, step::TapWindow, step::Drag, step::Key, step::Type, step::Wait, step::Answer, step::Screenshot,
                 step::ExpectEvent, step::ExpectNoEvent, step::ExpectEventCount, step::ExpectWindow,
                 step::ExpectProcess, step::ExpectFile, step::ExpectRegistry, step::ExpectPixel>;

// Whether a record is an expectation (counted, and a failure does not stop the run).
template <class A>
constexpr bool kIsExpectation =
    std::is_same_v<A, step::ExpectEvent> || std::is_same_v<A, step::ExpectNoEvent> ||
    std::is_same_v<A, step::ExpectEventCount> || std::is_same_v<A, step::ExpectWindow> ||
    std::is_same_v<A, step::ExpectProcess> || std::is_same_v<A, step::ExpectFile> ||
    std::is_same_v<A, step::ExpectRegistry> || std::is_same_v<A, step::ExpectPixel>;

struct Step {
    int line = 0;
    std::string source;  // the line as written, for messages
    Action action;

    Phase WhenAllowed() const;
    bool IsExpectation() const;
    template <class A>
    const A* As() const {
        return std::get_if<A>(&action);
    }
};

struct Scenario {
    std::filesystem::path file;
    std::vector<Step> steps;
    // The boot step, by index.
    std::optional<size_t> boot;
};

// Reads a file of this machine that a scenario names (`reg import`, `file put`); nullopt when
// it cannot.
using HostFileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Reads and checks a scenario. On a fault returns nullopt with "file:line: what" in `error`
// (a malformed .reg file it imports is reported at its own file and line). `file` names the
// scenario in messages, and the host files it names are found relative to its folder; the
// text form reads them through `readHostFile` when one is given (from the disk otherwise), so
// it can run without touching the filesystem.
std::optional<Scenario> ParseScenarioFile(const std::filesystem::path& file, std::string* error);
std::optional<Scenario> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                          std::string* error, const HostFileReader& readHostFile = {});

}  // namespace handheld
