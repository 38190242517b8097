// A scenario: the steps of one run of the simulated handheld, each with the line it came
// from. The parser checks every step completely, so a scenario that parses runs to the end
// unless the device itself disagrees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace handheld {

enum class Verb {
    Screen,       // numbers: width, height
    DeviceFresh,  //
    DeviceKept,   // path: the folder
    RegImport,    // text: the .reg file's bytes; path: where it came from
    RegSet,       // key, name, type (numbers[0]), bytes (data)
    RegDelete,    // key, name (empty with !hasName: the whole key)
    FilePut,      // devicePath, data
    FileRemove,   // devicePath
    Boot,
    Start,      // devicePath, text: command line
    Radio,      // numbers[0]: mode
    RadioFail,  // numbers[0]: count
    Fail,       // name: the fault, numbers[0]: count
    MousePair,
    MouseUnpair,
    MouseConnect,
    MouseDisconnect,
    MouseMove,    // numbers: dx, dy, duration (0: single), rate
    MouseButton,  // numbers: button, pressed (1/0)
    MouseClick,   // numbers: button, hold
    MouseWheel,   // numbers: notches, duration, rate
    MouseRaw,     // numbers: wParam, lParam, duration, rate
    Tap,          // numbers: x, y, hold
    TapWindow,    // the window as ExpectWindow names it; numbers[0]: hold
    Drag,         // numbers: x0, y0, x1, y1, duration
    Key,          // numbers: vk, action (0 press, 1 release, 2 tap)
    Wait,         // numbers[0]: milliseconds
    Answer,       // numbers[0]: the button id (IDOK...)
    Screenshot,   // name: the file name in the output folder
    ExpectEvent,
    ExpectNoEvent,
    ExpectEventCount,
    ExpectWindow,
    ExpectProcess,
    ExpectFile,
    ExpectRegistry,
    ExpectPixel,
};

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

// What an `expect window`, `expect file`, `expect registry` or `expect process` checks.
struct Check {
    std::string what;  // window: exists, missing, visible, hidden, front, enabled, disabled,
                       // checked, unchecked, text, count; file: exists, missing, contains, matches; registry:
                       // equals, missing; process: running, gone, count
    std::string text;  // the expected text, or the pattern's source
    std::optional<std::regex> pattern;
    int64_t count = -1;  // -1: not asked
};

struct Step {
    int line = 0;
    std::string source;  // the line as written, for messages
    Verb verb = Verb::Boot;
    std::vector<int64_t> numbers;
    std::u16string devicePath;
    std::u16string key;   // registry key, full path with its root
    std::u16string name;  // registry value name; window title or class
    bool hasName = false;
    bool byClass = false;  // the window is named by its class
    bool byId = false;     // the window is a control named by its id
    uint32_t controlId = 0;
    std::string text;
    std::string data;   // bytes: a file's content, a registry value's data
    std::string label;  // fault, screenshot or event name
    std::filesystem::path path;
    std::vector<FieldMatch> fields;
    TimeWindow when;
    std::vector<Check> checks;
    uint32_t regType = 0;
};

struct Scenario {
    std::filesystem::path file;
    std::vector<Step> steps;
    // The first step needing a booted device, and the boot step, by index.
    std::optional<size_t> boot;
};

// Reads and checks a scenario file. On a fault returns nullopt with "file:line: what" in
// `error` (a malformed .reg file it imports is reported at its own file and line).
std::optional<Scenario> ParseScenarioFile(const std::filesystem::path& file, std::string* error);
std::optional<Scenario> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                          std::string* error);

}  // namespace handheld
