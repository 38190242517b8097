// The scenario parser: one command a line, each checked in full before anything runs.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/probe/trace.h"
#include "platform/probe/trace_schema.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tools/handheld/names.h"
#include "tools/handheld/pattern.h"
#include "tools/handheld/scenario.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

constexpr int kMaxRate = 125;  // the mouse reports at most every 8 ms
constexpr int kMaxStep = 127;  // what one report carries on an axis
constexpr int64_t kMaxMotion = 100000;

struct ParseError {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw ParseError{std::move(what)};
}

std::u16string Utf16(const std::string& s);

// A window named by its title, its class (class=NAME) or, for a control, its id (id=N).
void WindowSelector(const std::string& sel, Step& s) {
    if (sel.rfind("class=", 0) == 0) {
        s.byClass = true;
        s.name = Utf16(sel.substr(6));
    } else if (sel.rfind("id=", 0) == 0) {
        int64_t id = 0;
        if (!ParseInteger(sel.substr(3), 0, 0xFFFF, &id)) Fail("expected id=N (0 to 65535), got '" + sel + "'");
        s.byId = true;
        s.controlId = static_cast<uint32_t>(id);
    } else {
        s.name = Utf16(sel);
    }
}

bool NeedsDevice(Verb v) {
    switch (v) {
        case Verb::Screen:
        case Verb::DeviceFresh:
        case Verb::DeviceKept:
        case Verb::RegImport:
        case Verb::RegSet:
        case Verb::RegDelete:
        case Verb::FilePut:
        case Verb::FileRemove:
        case Verb::Boot:
        case Verb::ExpectFile:
        case Verb::ExpectRegistry:
            return false;
        default:
            return true;
    }
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string ReadHostFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read " + file.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string Utf16(const std::string& s) {
    return ce::Utf8ToUtf16(s);
}

std::string Utf16Bytes(const std::u16string& s, bool terminator) {
    std::string bytes;
    for (char16_t c : s) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    if (terminator) bytes.append(2, '\0');
    return bytes;
}

// Reads the words of one line in order.
class Words {
public:
    Words(std::vector<std::string> words, const std::filesystem::path& base)
        : words_(std::move(words)), base_(base) {}

    bool More() const { return next_ < words_.size(); }
    const std::string& Peek() const { return words_[next_]; }
    std::string Take(const char* what) {
        if (!More()) Fail(std::string("expected ") + what);
        return words_[next_++];
    }
    bool TakeIf(const char* word) {
        if (More() && Lower(Peek()) == word) {
            ++next_;
            return true;
        }
        return false;
    }
    int64_t Int(const char* what, int64_t low, int64_t high) {
        std::string w = Take(what);
        int64_t v = 0;
        if (!ParseInteger(w, low, high, &v))
            Fail(std::string("expected ") + what + " (" + std::to_string(low) + ".." + std::to_string(high) +
                 "), got '" + w + "'");
        return v;
    }
    int64_t Duration(const char* what) {
        std::string w = Take(what);
        int64_t v = 0;
        if (!ParseDuration(w, &v))
            Fail(std::string("expected ") + what + " (ms, or with ms / s), got '" + w + "'");
        return v;
    }
    std::string Keyword(const char* what, std::initializer_list<const char*> allowed) {
        std::string w = Lower(Take(what));
        for (const char* a : allowed)
            if (w == a) return w;
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        Fail(std::string("expected ") + what + " (" + list + "), got '" + w + "'");
    }
    std::filesystem::path HostPath(const char* what) {
        std::filesystem::path p = Take(what);
        return p.is_absolute() ? p : base_ / p;
    }
    std::u16string DevicePath(const char* what) {
        std::string p = Take(what);
        if (p.empty() || (p[0] != '\\' && p[0] != '/'))
            Fail(std::string(what) + " must start with '\\': '" + p + "'");
        return Utf16(p);
    }
    void End() {
        if (More()) Fail("unexpected '" + Peek() + "' at the end of the line");
    }

private:
    std::vector<std::string> words_;
    size_t next_ = 0;
    std::filesystem::path base_;
};

std::u16string RegistryKey(Words& w) {
    std::string key = w.Take("a registry key (HKLM\\...)");
    std::u16string k = Utf16(key);
    std::u16string root = k.substr(0, k.find(u'\\'));
    if (!ce::FindRegRootByName(root))
        Fail("'" + key + "' does not start with a registry root (HKLM, HKCU, HKCR, HKU)");
    return k;
}

std::u16string ValueName(Words& w) {
    std::string n = w.Take("a value name (@ for the default value)");
    return n == "@" ? std::u16string() : Utf16(n);
}

// A value as `reg set` writes it: its type and its bytes.
void RegistryData(Words& w, Step& s) {
    std::string type = w.Keyword("a value type", {"sz", "expand_sz", "multi_sz", "dword", "binary"});
    if (type == "sz" || type == "expand_sz") {
        s.regType = type == "sz" ? 1 : 2;
        s.data = Utf16Bytes(Utf16(w.Take("the text")), true);
    } else if (type == "multi_sz") {
        s.regType = 7;
        while (w.More()) s.data += Utf16Bytes(Utf16(w.Take("a string")), true);
        s.data.append(2, '\0');
    } else if (type == "dword") {
        s.regType = 4;
        auto v = static_cast<uint32_t>(w.Int("a number", INT32_MIN, UINT32_MAX));
        for (int i = 0; i < 4; ++i) s.data += static_cast<char>(v >> (8 * i) & 0xFF);
    } else {
        s.regType = 3;
        while (w.More()) {
            std::string bytes = w.Take("bytes");
            std::stringstream list(bytes);
            std::string b;
            while (std::getline(list, b, ',')) {
                if (b.empty()) continue;
                uint32_t v = 0;
                if (b.size() > 2 || !ParseHex32(b, &v))
                    Fail("expected hexadecimal bytes (01,a0,ff), got '" + b + "'");
                s.data += static_cast<char>(v);
            }
        }
    }
    w.End();
}

// `[for DURATION] [rate R]` after a report: how long to repeat (or spread) it and how often.
void RepeatSuffix(Words& w, Step& s) {
    int64_t duration = 0, rate = kMaxRate;
    bool rateGiven = false;
    while (w.More()) {
        if (w.TakeIf("for"))
            duration = w.Duration("a duration");
        else if (w.TakeIf("rate")) {
            rate = w.Int("reports a second", 1, kMaxRate);
            rateGiven = true;
        } else
            w.End();
    }
    if (rateGiven && duration == 0) Fail("a rate needs a duration: 'for DURATION rate R'");
    if (w.More()) w.End();
    s.numbers.push_back(duration);
    s.numbers.push_back(rate);
}

void CheckMotion(int64_t dx, int64_t dy, int64_t duration, int64_t rate) {
    if (duration == 0) return;  // split into reports of at most 127 counts, 8 ms apart
    int64_t count = std::max<int64_t>(1, duration * rate / 1000);
    for (int64_t i = 0; i < count; ++i)
        for (int64_t total : {dx, dy}) {
            int64_t share = (i + 1) * total / count - i * total / count;
            if (std::abs(share) > kMaxStep)
                Fail("motion too fast for the mouse: " + std::to_string(share) +
                     " counts in one report (at most 127); give a longer duration or a higher rate");
        }
}

void FieldsAndTime(Words& w, Step& s, bool allowCount) {
    while (w.More()) {
        std::string word = w.Peek();
        std::string l = Lower(word);
        if (l == "at") {
            w.Take("at");
            s.when.kind = TimeWindow::Kind::At;
            s.when.from = static_cast<uint64_t>(w.Duration("a device time"));
        } else if (l == "between") {
            w.Take("between");
            s.when.kind = TimeWindow::Kind::Between;
            s.when.from = static_cast<uint64_t>(w.Duration("a device time"));
            s.when.to = static_cast<uint64_t>(w.Duration("a device time"));
            if (s.when.to < s.when.from) Fail("'between' needs the earlier time first");
        } else if (l == "within") {
            w.Take("within");
            s.when.kind = TimeWindow::Kind::Within;
            s.when.to = static_cast<uint64_t>(w.Duration("a duration"));
        } else if (l == "count" && allowCount) {
            w.Take("count");
            s.verb = Verb::ExpectEventCount;
            s.numbers = {w.Int("a count", 0, 1000000)};
        } else {
            w.Take("a field");
            size_t eq = word.find_first_of("=~");
            if (eq == std::string::npos || eq == 0)
                Fail("expected a field as key=value or key~pattern, or at / between / within, got '" + word +
                     "'");
            FieldMatch f;
            f.key = word.substr(0, eq);
            f.value = word.substr(eq + 1);
            if (word[eq] == '~') {
                std::string why;
                f.pattern = CompilePattern(f.value, std::regex::ECMAScript, &why);
                if (!f.pattern) Fail("bad pattern '" + f.value + "': " + why);
            }
            s.fields.push_back(std::move(f));
        }
    }
}

// The event and its fields are the trace schema's, and a value can be one of its field's:
// a misspelt name would make an expectation that never holds (or, negated, never fails).
void CheckAgainstSchema(const Step& s) {
    const ce::TraceEventSpec* spec = ce::FindTraceEvent(s.label);
    if (!spec) Fail("unknown event '" + s.label + "' (the events: " + ce::TraceEventNames() + ")");
    for (const FieldMatch& m : s.fields) {
        const ce::TraceFieldSpec* f = spec->Field(m.key);
        if (!f)
            Fail("the '" + s.label + "' event has no field '" + m.key + "' (its fields: " + spec->FieldNames() +
                 ")");
        if (m.pattern) continue;
        int64_t n = 0;
        if ((f->type == ce::TraceType::Number && !ParseInteger(m.value, INT64_MIN, INT64_MAX, &n)) ||
            (f->type == ce::TraceType::Flag && m.value != "true" && m.value != "false"))
            Fail("the field '" + m.key + "' of the '" + s.label + "' event is " + ce::TraceTypeName(f->type) +
                 ", not '" + m.value + "'");
    }
}

void ParseExpect(Words& w, Step& s) {
    std::string what =
        w.Keyword("what to expect", {"event", "no", "window", "process", "file", "registry", "pixel"});
    if (what == "no") {
        w.Keyword("'event'", {"event"});
        s.verb = Verb::ExpectNoEvent;
        s.label = w.Take("an event name");
        FieldsAndTime(w, s, false);
        CheckAgainstSchema(s);
        if (s.when.kind == TimeWindow::Kind::At) Fail("'expect no event' takes between or within, not at");
    } else if (what == "event") {
        s.verb = Verb::ExpectEvent;
        s.label = w.Take("an event name");
        FieldsAndTime(w, s, true);
        CheckAgainstSchema(s);
    } else if (what == "window") {
        s.verb = Verb::ExpectWindow;
        WindowSelector(w.Take("a window title, class=NAME or id=N"), s);
        while (w.More()) {
            std::string word = w.Take("a window check");
            Check c;
            std::string l = Lower(word);
            if (l.rfind("text=", 0) == 0) {
                c.what = "text";
                c.text = word.substr(5);
            } else if (l.rfind("count=", 0) == 0) {
                c.what = "count";
                if (!ParseInteger(word.substr(6), 0, 1000, &c.count))
                    Fail("expected count=N, got '" + word + "'");
            } else if (l == "exists" || l == "missing" || l == "visible" || l == "hidden" || l == "front" ||
                       l == "enabled" || l == "disabled" || l == "checked" || l == "unchecked") {
                c.what = l;
            } else {
                Fail(
                    "expected a window check (exists, missing, visible, hidden, front, enabled, disabled, "
                    "checked, unchecked, text=TEXT, count=N), got '" +
                    word + "'");
            }
            s.checks.push_back(std::move(c));
        }
        if (s.checks.empty()) {
            Check c;
            c.what = "exists";
            s.checks.push_back(c);
        }
    } else if (what == "process") {
        s.verb = Verb::ExpectProcess;
        s.name = Utf16(w.Take("a program's file name (TarnbitTray.exe)"));
        Check c;
        std::string word = w.Take("running, gone or count=N");
        std::string l = Lower(word);
        if (l == "running" || l == "gone")
            c.what = l;
        else if (l.rfind("count=", 0) == 0 && ParseInteger(l.substr(6), 0, 1000, &c.count))
            c.what = "count";
        else
            Fail("expected running, gone or count=N, got '" + word + "'");
        s.checks.push_back(c);
        w.End();
    } else if (what == "file") {
        s.verb = Verb::ExpectFile;
        s.devicePath = w.DevicePath("a device path");
        Check c;
        c.what = w.Keyword("a file check", {"exists", "missing", "contains", "matches"});
        if (c.what == "contains") {
            c.text = w.Take("the text");
            if (w.TakeIf("count")) c.count = w.Int("a count", 0, 1000000);
        } else if (c.what == "matches") {
            c.text = w.Take("a pattern");
            std::string why;
            c.pattern = CompilePattern(c.text, std::regex::ECMAScript | std::regex::multiline, &why);
            if (!c.pattern) Fail("bad pattern '" + c.text + "': " + why);
        }
        s.checks.push_back(std::move(c));
        w.End();
    } else if (what == "registry") {
        s.verb = Verb::ExpectRegistry;
        s.key = RegistryKey(w);
        s.name = ValueName(w);
        Check c;
        std::string op = w.Keyword("= VALUE or missing", {"=", "missing"});
        c.what = op == "=" ? "equals" : "missing";
        if (op == "=") c.text = w.Take("the value");
        s.checks.push_back(std::move(c));
        w.End();
    } else {
        s.verb = Verb::ExpectPixel;
        s.numbers.push_back(w.Int("x", 0, 4095));
        s.numbers.push_back(w.Int("y", 0, 4095));
        std::string colour = w.Take("a colour #RRGGBB");
        uint32_t rgb = 0;
        if (colour.size() != 7 || colour[0] != '#' || !ParseHex32(colour.substr(1), &rgb))
            Fail("expected a colour #RRGGBB, got '" + colour + "'");
        s.numbers.push_back(rgb);
        w.End();
    }
}

void ParseMouse(Words& w, Step& s) {
    std::string op = w.Keyword("a mouse command", {"pair", "unpair", "connect", "disconnect", "move", "press",
                                                   "release", "click", "wheel", "raw"});
    if (op == "pair" || op == "unpair" || op == "connect" || op == "disconnect") {
        s.verb = op == "pair"      ? Verb::MousePair
                 : op == "unpair"  ? Verb::MouseUnpair
                 : op == "connect" ? Verb::MouseConnect
                                   : Verb::MouseDisconnect;
        w.End();
    } else if (op == "move") {
        s.verb = Verb::MouseMove;
        s.numbers.push_back(w.Int("dx", -kMaxMotion, kMaxMotion));
        s.numbers.push_back(w.Int("dy", -kMaxMotion, kMaxMotion));
        RepeatSuffix(w, s);
        CheckMotion(s.numbers[0], s.numbers[1], s.numbers[2], s.numbers[3]);
    } else if (op == "press" || op == "release") {
        s.verb = Verb::MouseButton;
        auto b = MouseButtonCode(w.Take("a button (left, right, middle)"));
        if (!b) Fail("expected a button: left, right or middle");
        s.numbers = {*b, op == "press" ? 1 : 0};
        w.End();
    } else if (op == "click") {
        s.verb = Verb::MouseClick;
        auto b = MouseButtonCode(w.Take("a button (left, right, middle)"));
        if (!b) Fail("expected a button: left, right or middle");
        int64_t hold = 100;
        if (w.TakeIf("hold")) hold = w.Duration("a hold time");
        if (hold < 8) Fail("the mouse reports at most every 8 ms: hold at least 8 ms");
        s.numbers = {*b, hold};
        w.End();
    } else if (op == "wheel") {
        s.verb = Verb::MouseWheel;
        s.numbers.push_back(w.Int("notches (positive: up)", -kMaxMotion, kMaxMotion));
        RepeatSuffix(w, s);
        if (s.numbers[1] > 0 && std::abs(s.numbers[0]) > kMaxStep)
            Fail("a repeated wheel report carries at most 127 notches");
    } else {
        s.verb = Verb::MouseRaw;
        for (const char* what : {"wParam in hexadecimal", "lParam in hexadecimal"}) {
            std::string word = w.Take(what);
            uint32_t v = 0;
            if (!ParseHex32(word, &v))
                Fail(std::string("expected the report's ") + what + ", got '" + word + "'");
            s.numbers.push_back(v);
        }
        if (s.numbers[0] & 0xFF00)
            Fail("a report's wParam keeps bits 8-15 clear (wheel 0-7, dx 16-23, dy 24-31)");
        RepeatSuffix(w, s);
    }
}

Step ParseLine(Words& w, int line) {
    Step s;
    s.line = line;
    std::string verb = Lower(w.Take("a command"));
    if (verb == "screen") {
        s.verb = Verb::Screen;
        s.numbers.push_back(w.Int("the width in pixels", 64, 2048));
        s.numbers.push_back(w.Int("the height in pixels", 64, 2048));
        w.End();
    } else if (verb == "device") {
        std::string how = w.Keyword("fresh or kept", {"fresh", "kept"});
        if (how == "fresh") {
            s.verb = Verb::DeviceFresh;
        } else {
            s.verb = Verb::DeviceKept;
            s.path = w.Take("the device folder");
        }
        w.End();
    } else if (verb == "reg") {
        std::string op = w.Keyword("import, set or delete", {"import", "set", "delete"});
        if (op == "import") {
            s.verb = Verb::RegImport;
            s.path = w.HostPath("a .reg file");
            w.End();
            s.data = ReadHostFile(s.path);
            // Checked now against a scratch hive, so a broken file stops the run before it starts.
            ce::Hive scratch{std::filesystem::path()};
            auto result = ce::ImportRegText(scratch, s.data, s.path.string());
            if (!result) throw ParseError{"\x01" + result.error};
        } else if (op == "set") {
            s.verb = Verb::RegSet;
            s.key = RegistryKey(w);
            s.name = ValueName(w);
            RegistryData(w, s);
        } else {
            s.verb = Verb::RegDelete;
            s.key = RegistryKey(w);
            if (w.More()) {
                s.name = ValueName(w);
                s.hasName = true;
            }
            w.End();
        }
    } else if (verb == "file") {
        std::string op = w.Keyword("put, write or remove", {"put", "write", "remove"});
        if (op == "remove") {
            s.verb = Verb::FileRemove;
            s.devicePath = w.DevicePath("a device path");
        } else {
            s.verb = Verb::FilePut;
            s.devicePath = w.DevicePath("a device path");
            if (op == "put") {
                s.path = w.HostPath("a file of this machine");
                s.data = ReadHostFile(s.path);
            } else {
                s.data = w.More() ? w.Take("the text") : "";
            }
        }
        w.End();
    } else if (verb == "boot") {
        s.verb = Verb::Boot;
        w.End();
    } else if (verb == "start") {
        s.verb = Verb::Start;
        s.devicePath = w.DevicePath("a program's device path");
        if (w.More()) s.text = w.Take("the command line");
        w.End();
    } else if (verb == "radio") {
        std::string op =
            w.Keyword("on, off, discoverable or fail", {"on", "off", "discoverable", "connectable", "fail"});
        if (op == "fail") {
            s.verb = Verb::RadioFail;
            s.numbers.push_back(w.Int("how many switch-on attempts fail (-1: all)", -1, 100000));
        } else {
            s.verb = Verb::Radio;
            s.numbers.push_back(*RadioModeCode(op));
        }
        w.End();
    } else if (verb == "fail") {
        s.verb = Verb::Fail;
        s.label = w.Take("a fault name (bluetooth.on, driver.load, registry.open, file.open, ...)");
        s.numbers.push_back(w.More() ? w.Int("a count (-1: every call, 0: clear)", -1, 100000) : 1);
        w.End();
    } else if (verb == "mouse") {
        ParseMouse(w, s);
    } else if (verb == "tap" && w.TakeIf("window")) {
        s.verb = Verb::TapWindow;
        WindowSelector(w.Take("a window title, class=NAME or id=N"), s);
        int64_t hold = 50;
        if (w.TakeIf("hold")) hold = w.Duration("a hold time");
        s.numbers.push_back(hold);
        w.End();
    } else if (verb == "tap") {
        s.verb = Verb::Tap;
        s.numbers.push_back(w.Int("x", 0, 4095));
        s.numbers.push_back(w.Int("y", 0, 4095));
        int64_t hold = 50;
        if (w.TakeIf("hold")) hold = w.Duration("a hold time");
        s.numbers.push_back(hold);
        w.End();
    } else if (verb == "drag") {
        s.verb = Verb::Drag;
        for (const char* what : {"x0", "y0", "x1", "y1"}) s.numbers.push_back(w.Int(what, 0, 4095));
        int64_t duration = 200;
        if (w.TakeIf("for")) duration = w.Duration("a duration");
        s.numbers.push_back(duration);
        w.End();
    } else if (verb == "key") {
        std::string op = w.Keyword("press, release or tap", {"press", "release", "tap"});
        std::string name = w.Take("a key");
        auto code = KeyCode(name);
        if (!code) Fail("unknown key '" + name + "' (see --help for the names)");
        s.verb = Verb::Key;
        s.numbers = {*code, op == "press" ? 0 : op == "release" ? 1 : 2};
        w.End();
    } else if (verb == "wait") {
        s.verb = Verb::Wait;
        s.numbers.push_back(w.Duration("a duration"));
        w.End();
    } else if (verb == "answer") {
        s.verb = Verb::Answer;
        std::string word = w.Take("a button (ok, cancel, yes, no, retry, abort, ignore)");
        auto code = AnswerCode(word);
        if (!code)
            Fail("expected a message-box button (ok, cancel, yes, no, retry, abort, ignore), got '" + word +
                 "'");
        s.numbers.push_back(*code);
        w.End();
    } else if (verb == "screenshot") {
        s.verb = Verb::Screenshot;
        s.label = w.Take("a file name");
        for (char c : s.label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
                Fail("a screenshot's name holds letters, digits, '-', '_' and '.' only: '" + s.label + "'");
        if (s.label.size() < 4 || Lower(s.label.substr(s.label.size() - 4)) != ".png") s.label += ".png";
        w.End();
    } else if (verb == "expect") {
        ParseExpect(w, s);
    } else {
        Fail("unknown command '" + verb + "' (see handheld --help)");
    }
    return s;
}

}  // namespace

std::optional<Scenario> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                          std::string* error) {
    Scenario scenario;
    scenario.file = file;
    std::filesystem::path base = file.parent_path();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& what) {
            *error = file.string() + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        std::string why;
        auto words = SplitWords(line, &why);
        if (!words) return fail(why);
        if (words->empty()) continue;
        Words w(*words, base);
        Step step;
        try {
            step = ParseLine(w, number);
        } catch (const ParseError& e) {
            if (!e.what.empty() && e.what[0] == '\x01')  // a .reg file's own location
                return fail("in the imported file: " + e.what.substr(1));
            return fail(e.what);
        }
        step.source = line;
        bool booted = scenario.boot.has_value();
        if (step.verb == Verb::Boot && booted) return fail("the device is booted already");
        if ((step.verb == Verb::Screen || step.verb == Verb::DeviceFresh || step.verb == Verb::DeviceKept) &&
            booted)
            return fail("'" + (*words)[0] + "' chooses how the device boots: put it before 'boot'");
        if (NeedsDevice(step.verb) && !booted)
            return fail("'" + (*words)[0] + "' needs a booted device: put it after 'boot'");
        if (step.verb == Verb::Boot) scenario.boot = scenario.steps.size();
        scenario.steps.push_back(std::move(step));
    }
    return scenario;
}

std::optional<Scenario> ParseScenarioFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file.string() + ": cannot read the scenario";
        return std::nullopt;
    }
    std::stringstream s;
    s << in.rdbuf();
    return ParseScenarioText(s.str(), file, error);
}

}  // namespace handheld
