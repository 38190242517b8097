// The scenario parser: one command a line, each checked in full before anything runs.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/probe/storage_probe.h"
#include "platform/probe/trace.h"
#include "platform/probe/trace_schema.h"
#include "tools/handheld/names.h"
#include "tools/handheld/pattern.h"
#include "tools/handheld/scenario.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

constexpr int kMaxRate = 125;  // the mouse reports at most every 8 ms
constexpr int kMaxStep = 127;  // what one report carries on an axis
// Bounds the totals of move and wheel in both directions, which also lets their 64-bit values be
// narrowed to int without loss.
constexpr int64_t kMaxMotion = 100000;

// Carries a message from deep inside a line's parser up to ParseScenarioText, which catches it and
// puts the file and line number in front. A message starting with \x01 already has a location of
// its own.
struct ParseError {
    std::string what;
};

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// WindowCheckWord. The throw unwinds through the nested parsers, so none of them has to test for
// failure.
[[noreturn]] void Fail(std::string what) {
    throw ParseError{std::move(what)};
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::u16string Utf16(const std::string& s) {
    return ce::Utf8ToUtf16(s);
}

// Writes the low byte of a unit first, as registry strings are stored. "A" with its terminator
// becomes 41 00 00 00.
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
    // The reader is kept by reference and must outlive this object; ParseScenarioText passes its
    // own parameter, which does. The words and the base folder are held by value.
    Words(std::vector<std::string> words, const std::filesystem::path& base, const HostFileReader& reader)
        : words_(std::move(words)), base_(base), reader_(reader) {}

    bool More() const { return next_ < words_.size(); }
    // Has no bounds check, so More must be true before the call.
    const std::string& Peek() const { return words_[next_]; }
    // `what` completes the sentence "expected ...", so callers pass a noun phrase that can be
    // shown to the user.
    std::string Take(const char* what) {
        if (!More()) Fail(std::string("expected ") + what);
        return words_[next_++];
    }
    // Consumes the word only when it matches, and the end of the line counts as no match. That
    // makes it fit for optional parts such as `hold 50`. `word` must be in lower case.
    bool TakeIf(const char* word) {
        if (More() && Lower(Peek()) == word) {
            ++next_;
            return true;
        }
        return false;
    }
    // Both bounds are inclusive and appear in the message: a rate of 200 gives "expected reports a
    // second (1..125), got '200'".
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
    // Returns the word in lower case, so callers can compare it with the allowed words directly.
    // Those have to be given in lower case themselves.
    std::string Keyword(const char* what, std::initializer_list<const char*> allowed) {
        std::string w = Lower(Take(what));
        for (const char* a : allowed)
            if (w == a) return w;
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        Fail(std::string("expected ") + what + " (" + list + "), got '" + w + "'");
    }
    // A relative path starts at the scenario's folder and not at the working directory:
    // `mouse.reg` named in runs/a.txt is runs/mouse.reg.
    std::filesystem::path HostPath(const char* what) {
        std::filesystem::path p = Take(what);
        return p.is_absolute() ? p : base_ / p;
    }
    // Both slashes are accepted as the first character, and the path is passed on without
    // converting one into the other.
    std::u16string DevicePath(const char* what) {
        std::string p = Take(what);
        if (p.empty() || (p[0] != '\\' && p[0] != '/'))
            Fail(std::string(what) + " must start with '\\': '" + p + "'");
        return Utf16(p);
    }
    // A file of this machine that the scenario names, read in full.
    std::string ReadHostFile(const std::filesystem::path& file) const {
        std::optional<std::string> bytes;
        // A supplied reader replaces the disk entirely and reports failure as nullopt. Otherwise
        // the file is read in binary mode, which keeps its line ends as they are. An empty file
        // yields an empty string, which is a success.
        if (reader_) {
            bytes = reader_(file);
        } else if (std::ifstream in(file, std::ios::binary); in) {
            std::stringstream s;
            s << in.rdbuf();
            bytes = s.str();
        }
        if (!bytes) Fail("cannot read " + file.string());
        return *bytes;
    }
    // Called once a parser has taken what it knows, so a stray word is an error instead of being
    // ignored. It returns quietly when the line is used up.
    void End() {
        if (More()) Fail("unexpected '" + Peek() + "' at the end of the line");
    }

private:
    std::vector<std::string> words_;
    size_t next_ = 0;
    std::filesystem::path base_;
    const HostFileReader& reader_;
};

std::u16string RegistryKey(Words& w) {
    std::string key = w.Take("a registry key (HKLM\\...)");
    std::u16string k = Utf16(key);
    // Without a backslash find gives npos and substr takes the whole key, so a bare `HKLM` is
    // checked as a root too.
    std::u16string root = k.substr(0, k.find(u'\\'));
    if (!ce::probe::IsRegistryRoot(root))
        Fail("'" + key + "' does not start with a registry root (HKLM, HKCU, HKCR, HKU)");
    return k;
}

// The default value is represented by an empty name.
std::u16string ValueName(Words& w) {
    std::string n = w.Take("a value name (@ for the default value)");
    return n == "@" ? std::u16string() : Utf16(n);
}

// A value as `reg set` writes it: its type and its bytes.
void RegistryData(Words& w, step::RegSet& s) {
    std::string type = w.Keyword("a value type", {"sz", "expand_sz", "multi_sz", "dword", "binary"});
    if (type == "sz" || type == "expand_sz") {
        s.type = type == "sz" ? 1 : 2;
        s.data = Utf16Bytes(Utf16(w.Take("the text")), true);
    } else if (type == "multi_sz") {
        // Strings carry their own terminators and one more closes the list: `a b` becomes 61 00 00
        // 00 62 00 00 00 00 00. With no strings, just the closing two zero bytes remain.
        s.type = 7;
        while (w.More()) s.data += Utf16Bytes(Utf16(w.Take("a string")), true);
        s.data.append(2, '\0');
    } else if (type == "dword") {
        s.type = 4;
        // The range covers signed and unsigned spellings, and the cast wraps modulo 2^32: -1 and
        // 4294967295 both store FF FF FF FF.
        auto v = static_cast<uint32_t>(w.Int("a number", INT32_MIN, UINT32_MAX));
        // The low byte goes first, so 0x12345678 is stored as 78 56 34 12.
        for (int i = 0; i < 4; ++i) s.data += static_cast<char>(v >> (8 * i) & 0xFF);
    } else {
        s.type = 3;
        // Blanks and commas both separate bytes, so `01,a0 ff` gives three of them. Empty items,
        // as in `01,,02`, are skipped, and no words at all give an empty value.
        while (w.More()) {
            std::string bytes = w.Take("bytes");
            std::stringstream list(bytes);
            std::string b;
            while (std::getline(list, b, ',')) {
                if (b.empty()) continue;
                uint32_t v = 0;
                // The length test keeps the number within one byte, since ParseHex32 alone would
                // take wider values. A single digit is enough: `a` stores 0A.
                if (b.size() > 2 || !ParseHex32(b, &v))
                    Fail("expected hexadecimal bytes (01,a0,ff), got '" + b + "'");
                s.data += static_cast<char>(v);
            }
        }
    }
    w.End();
}

// `[for DURATION] [rate R]` after a report: how long to repeat (or spread) it and how often.
Repeat RepeatSuffix(Words& w) {
    Repeat r;
    r.rate = kMaxRate;
    bool rateGiven = false;
    // `for` and `rate` may come in either order, and a repeated one replaces the earlier. For
    // another word End throws, because More is still true, so the loop can't spin on it.
    while (w.More()) {
        if (w.TakeIf("for"))
            r.durationMs = w.Duration("a duration");
        else if (w.TakeIf("rate")) {
            r.rate = w.Int("reports a second", 1, kMaxRate);
            rateGiven = true;
        } else
            w.End();
    }
    // Tested after the loop because the rate may be written before the duration. `for 0` counts as
    // no duration here.
    if (rateGiven && r.durationMs == 0) Fail("a rate needs a duration: 'for DURATION rate R'");
    if (w.More()) w.End();
    return r;
}

void CheckMotion(int64_t dx, int64_t dy, const Repeat& r) {
    if (r.durationMs == 0) return;  // split into reports of at most 127 counts, 8 ms apart
    // 1000 ms at 125 reports a second makes 125 reports. 5 ms would give 5 * 125 / 1000 = 0, which
    // is raised to 1 so that the divisions below have a valid divisor.
    int64_t count = std::max<int64_t>(1, r.durationMs * r.rate / 1000);
    for (int64_t i = 0; i < count; ++i)
        for (int64_t total : {dx, dy}) {
            // A share is the difference of two running totals, so rounding doesn't pile up and the
            // shares add up to the exact total: 10 counts over 4 reports go out as 2, 3, 2, 3.
            // Testing the average would not do: 509 over 4 gives 127, 127, 127 and then 128, which
            // is refused.
            int64_t share = (i + 1) * total / count - i * total / count;
            if (std::abs(share) > kMaxStep)
                Fail("motion too fast for the mouse: " + std::to_string(share) +
                     " counts in one report (at most 127); give a longer duration or a higher rate");
        }
}

// The fields and the time of an `expect event`; `count` (where allowed) is set by `count N`.
void FieldsAndTime(Words& w, EventPattern& p, std::optional<int64_t>* count) {
    while (w.More()) {
        std::string word = w.Peek();
        // The lower-case copy is for recognising keywords; the field branch works on `word`, so
        // keys and values keep their case.
        std::string l = Lower(word);
        if (l == "at") {
            w.Take("at");
            p.when.kind = TimeWindow::Kind::At;
            p.when.from = static_cast<uint64_t>(w.Duration("a device time"));
        } else if (l == "between") {
            w.Take("between");
            p.when.kind = TimeWindow::Kind::Between;
            p.when.from = static_cast<uint64_t>(w.Duration("a device time"));
            p.when.to = static_cast<uint64_t>(w.Duration("a device time"));
            // Equal times pass, which makes a window of a single moment.
            if (p.when.to < p.when.from) Fail("'between' needs the earlier time first");
        } else if (l == "within") {
            w.Take("within");
            p.when.kind = TimeWindow::Kind::Within;
            p.when.to = static_cast<uint64_t>(w.Duration("a duration"));
        } else if (l == "count" && count) {
            // With a null `count` this branch is skipped and the word is treated as a field, where
            // it fails for lack of '=' or '~'. That is how `expect no event` refuses a count.
            // `count=3` in one word is a field in either case.
            w.Take("count");
            *count = w.Int("a count", 0, 1000000);
        } else {
            w.Take("a field");
            // The first of the two signs decides, and later ones belong to the value: `a=b~c`
            // compares field a with the text "b~c". A sign in first place would leave the key
            // empty and is refused.
            size_t eq = word.find_first_of("=~");
            if (eq == std::string::npos || eq == 0)
                Fail("expected a field as key=value or key~pattern, or at / between / within, got '" + word +
                     "'");
            FieldMatch f;
            f.key = word.substr(0, eq);
            f.value = word.substr(eq + 1);
            if (word[eq] == '~') {
                std::string why;
                // Compiled while parsing, so a broken pattern is reported with its line before the
                // scenario runs. The source text stays in f.value.
                f.pattern = CompilePattern(f.value, std::regex::ECMAScript, &why);
                if (!f.pattern) Fail("bad pattern '" + f.value + "': " + why);
            }
            p.fields.push_back(std::move(f));
        }
    }
}

// The event and its fields are the trace schema's, and a value can be one of its field's:
// a misspelt name would make an expectation that never holds (or, negated, never fails).
void CheckAgainstSchema(const EventPattern& p) {
    const ce::TraceEventRow* row = ce::FindTraceEvent(p.event);
    if (!row) Fail("unknown event '" + p.event + "' (the events: " + ce::TraceEventNames() + ")");
    for (const FieldMatch& m : p.fields) {
        const ce::TraceFieldRow* f = row->Field(m.key);
        if (!f)
            Fail("the '" + p.event + "' event has no field '" + m.key +
                 "' (its fields: " + row->FieldNames() + ")");
        // A pattern describes text and need not look like a value of the field's type; `^1` is a
        // fair pattern for a number.
        if (m.pattern) continue;
        // The parsed number is thrown away; the call just tests that the value has the form of a
        // 64-bit integer.
        int64_t n = 0;
        if ((f->type == ce::TraceType::Number && !ParseInteger(m.value, INT64_MIN, INT64_MAX, &n)) ||
            (f->type == ce::TraceType::Flag && m.value != "true" && m.value != "false"))
            Fail("the field '" + m.key + "' of the '" + p.event + "' event is " + ce::TraceTypeName(f->type) +
                 ", not '" + m.value + "'");
    }
}

Action ExpectNoEventLine(Words& w) {
    w.Keyword("'event'", {"event"});
    step::ExpectNoEvent e;
    e.pattern.event = w.Take("an event name");
    FieldsAndTime(w, e.pattern, nullptr);
    CheckAgainstSchema(e.pattern);
    if (e.pattern.when.kind == TimeWindow::Kind::At)
        Fail("'expect no event' takes between or within, not at");
    return e;
}

Action ExpectEventLine(Words& w) {
    EventPattern p;
    p.event = w.Take("an event name");
    std::optional<int64_t> count;
    FieldsAndTime(w, p, &count);
    CheckAgainstSchema(p);
    // Tests whether a count was written and not its value, so `count 0` also makes a counting
    // step.
    if (count) return step::ExpectEventCount{std::move(p), *count};
    return step::ExpectEvent{std::move(p)};
}

// The checks `expect window` knows, by keyword; `text=` and `count=` take a value.
const std::vector<std::pair<const char*, WindowCheck::Kind>>& WindowCheckWords() {
    static const std::vector<std::pair<const char*, WindowCheck::Kind>> words = {
        {"exists", WindowCheck::Kind::Exists},     {"missing", WindowCheck::Kind::Missing},
        {"visible", WindowCheck::Kind::Visible},   {"hidden", WindowCheck::Kind::Hidden},
        {"front", WindowCheck::Kind::Front},       {"enabled", WindowCheck::Kind::Enabled},
        {"disabled", WindowCheck::Kind::Disabled}, {"checked", WindowCheck::Kind::Checked},
        {"unchecked", WindowCheck::Kind::Unchecked},
    };
    return words;
}

WindowCheck WindowCheckWord(const std::string& word) {
    WindowCheck c;
    std::string l = Lower(word);
    // The prefix is recognised in any case, but the text is cut from the original word:
    // `TEXT=Hello` checks for "Hello". Five is the length of "text=".
    if (l.rfind("text=", 0) == 0) {
        c.kind = WindowCheck::Kind::Text;
        c.text = word.substr(5);
        return c;
    }
    if (l.rfind("count=", 0) == 0) {
        c.kind = WindowCheck::Kind::Count;
        if (!ParseInteger(word.substr(6), 0, 1000, &c.count)) Fail("expected count=N, got '" + word + "'");
        return c;
    }
    for (const auto& [name, kind] : WindowCheckWords())
        if (l == name) {
            c.kind = kind;
            return c;
        }
    Fail(
        "expected a window check (exists, missing, visible, hidden, front, enabled, disabled, "
        "checked, unchecked, text=TEXT, count=N), got '" +
        word + "'");
}

// A window named by its title, its class (class=NAME) or, for a control, its id (id=N).
WindowSelector WindowSelectorWord(Words& w) {
    std::string sel = w.Take("a window title, class=NAME or id=N");
    WindowSelector s;
    // Unlike the keywords, these prefixes are compared as written, so `Class=X` is taken as a
    // window title.
    if (sel.rfind("class=", 0) == 0) {
        s.by = WindowSelector::By::Class;
        s.name = Utf16(sel.substr(6));
    } else if (sel.rfind("id=", 0) == 0) {
        int64_t id = 0;
        if (!ParseInteger(sel.substr(3), 0, 0xFFFF, &id)) Fail("expected id=N (0 to 65535), got '" + sel + "'");
        s.by = WindowSelector::By::Id;
        s.id = static_cast<uint32_t>(id);
    } else {
        s.name = Utf16(sel);
    }
    return s;
}

Action ExpectWindowLine(Words& w) {
    step::ExpectWindow e;
    e.selector = WindowSelectorWord(w);
    while (w.More()) e.checks.push_back(WindowCheckWord(w.Take("a window check")));
    // A line with no checks still gets one, in its default state, so the list in the step is not
    // empty.
    if (e.checks.empty()) e.checks.push_back(WindowCheck{});
    return e;
}

Action ExpectProcessLine(Words& w) {
    step::ExpectProcess e;
    e.exeName = Utf16(w.Take("a program's file name (TarnbitTray.exe)"));
    std::string word = w.Take("running, gone or count=N");
    // A count that is malformed or above 1000 fails its condition and ends in the same message as
    // an unknown word.
    std::string l = Lower(word);
    if (l == "running")
        e.kind = step::ExpectProcess::Kind::Running;
    else if (l == "gone")
        e.kind = step::ExpectProcess::Kind::Gone;
    else if (l.rfind("count=", 0) == 0 && ParseInteger(l.substr(6), 0, 1000, &e.count))
        e.kind = step::ExpectProcess::Kind::Count;
    else
        Fail("expected running, gone or count=N, got '" + word + "'");
    w.End();
    return e;
}

Action ExpectFileLine(Words& w) {
    step::ExpectFile e;
    e.devicePath = w.DevicePath("a device path");
    std::string what = w.Keyword("a file check", {"exists", "missing", "contains", "matches"});
    if (what == "exists") {
        e.kind = step::ExpectFile::Kind::Exists;
    } else if (what == "missing") {
        e.kind = step::ExpectFile::Kind::Missing;
    } else if (what == "contains") {
        e.kind = step::ExpectFile::Kind::Contains;
        e.text = w.Take("the text");
        // The count belongs to `contains` alone; after the other checks the word is left over and
        // End refuses it.
        if (w.TakeIf("count")) e.count = w.Int("a count", 0, 1000000);
    } else {
        e.kind = step::ExpectFile::Kind::Matches;
        e.text = w.Take("a pattern");
        std::string why;
        // With multiline, ^ and $ match at the line ends inside the file as well. Event field
        // patterns are compiled without it.
        e.pattern = CompilePattern(e.text, std::regex::ECMAScript | std::regex::multiline, &why);
        if (!e.pattern) Fail("bad pattern '" + e.text + "': " + why);
    }
    w.End();
    return e;
}

Action ExpectRegistryLine(Words& w) {
    step::ExpectRegistry e;
    e.key = RegistryKey(w);
    e.name = ValueName(w);
    // The '=' has to stand as a word of its own: `= 5` is accepted and `=5` is not.
    std::string op = w.Keyword("= VALUE or missing", {"=", "missing"});
    if (op == "=") e.equals = w.Take("the value");
    w.End();
    return e;
}

Action ExpectPixelLine(Words& w) {
    step::ExpectPixel e;
    e.x = static_cast<int>(w.Int("x", 0, 4095));
    e.y = static_cast<int>(w.Int("y", 0, 4095));
    std::string colour = w.Take("a colour #RRGGBB");
    // The length is tested first, which makes colour[0] valid and demands six digits: `#fff` is
    // refused.
    if (colour.size() != 7 || colour[0] != '#' || !ParseHex32(colour.substr(1), &e.rgb))
        Fail("expected a colour #RRGGBB, got '" + colour + "'");
    w.End();
    return e;
}

using LineParser = Action (*)(Words&);

// The word must be in lower case, since both lookups compare it with lowered input.
struct Command {
    const char* word;
    LineParser parse;
};

// Dispatches on the next word by a table of (word, parser); `what` names the word in a
// message. The table's order is the order the message lists the words in.
Action Dispatch(Words& w, const char* what, std::initializer_list<Command> table) {
    std::string list;
    for (const Command& c : table) list += std::string(list.empty() ? "" : ", ") + c.word;
    // The word is consumed before its parser is called, so the parser starts at its own arguments.
    // Tables nest this way: `mouse move 5 0` passes through ParseLine and MouseLine, and
    // MouseMoveLine then reads 5 and 0.
    std::string word = Lower(w.Take(what));
    for (const Command& c : table)
        if (word == c.word) return c.parse(w);
    Fail(std::string("expected ") + what + " (" + list + "), got '" + word + "'");
}

Action ExpectLine(Words& w) {
    return Dispatch(w, "what to expect",
                    {{"event", ExpectEventLine},
                     {"no", ExpectNoEventLine},
                     {"window", ExpectWindowLine},
                     {"process", ExpectProcessLine},
                     {"file", ExpectFileLine},
                     {"registry", ExpectRegistryLine},
                     {"pixel", ExpectPixelLine}});
}

// Serves commands without arguments. The step type is a template parameter so that an instance has
// the plain LineParser signature and fits in a table.
template <class A>
Action Plain(Words& w) {
    w.End();
    return A{};
}

int MouseButtonWord(Words& w) {
    auto b = MouseButtonCode(w.Take("a button (left, right, middle)"));
    if (!b) Fail("expected a button: left, right or middle");
    return *b;
}

// The pressed state is fixed at compile time for the same reason: a table entry is a bare function
// pointer and can carry no extra argument.
template <bool kPressed>
Action MouseButtonLine(Words& w) {
    step::MouseButton m{MouseButtonWord(w), kPressed};
    w.End();
    return m;
}

Action MouseMoveLine(Words& w) {
    step::MouseMove m;
    int64_t dx = w.Int("dx", -kMaxMotion, kMaxMotion);
    int64_t dy = w.Int("dy", -kMaxMotion, kMaxMotion);
    m.repeat = RepeatSuffix(w);
    // The suffix has to be read first, because whether the motion fits depends on the duration and
    // the rate.
    CheckMotion(dx, dy, m.repeat);
    m.dx = static_cast<int>(dx);
    m.dy = static_cast<int>(dy);
    return m;
}

Action MouseClickLine(Words& w) {
    step::MouseClick m;
    m.button = MouseButtonWord(w);
    if (w.TakeIf("hold")) m.holdMs = w.Duration("a hold time");
    // Applies to the default hold as well as a written one. `hold 8` passes and `hold 7` fails, as
    // press and release could not go out in separate reports in less time.
    if (m.holdMs < 8) Fail("the mouse reports at most every 8 ms: hold at least 8 ms");
    w.End();
    return m;
}

Action MouseWheelLine(Words& w) {
    step::MouseWheel m;
    int64_t notches = w.Int("notches (positive: up)", -kMaxMotion, kMaxMotion);
    m.repeat = RepeatSuffix(w);
    // With a duration the notches are repeated whole in a report, so the number itself must fit. A
    // move is different: its total is spread over the reports.
    if (m.repeat.durationMs > 0 && std::abs(notches) > kMaxStep)
        Fail("a repeated wheel report carries at most 127 notches");
    m.notches = static_cast<int>(notches);
    return m;
}

Action MouseRawLine(Words& w) {
    step::MouseRaw m;
    using Part = std::pair<const char*, uint32_t*>;
    // Reads wParam and then lParam, writing through the pointers straight into the step, so the
    // order of this list is the order on the line.
    for (auto [what, field] :
         {Part{"wParam in hexadecimal", &m.wParam}, Part{"lParam in hexadecimal", &m.lParam}}) {
        std::string word = w.Take(what);
        if (!ParseHex32(word, field))
            Fail(std::string("expected the report's ") + what + ", got '" + word + "'");
    }
    // 00FF0001 passes, while 00000100 has bit 8 set and is refused.
    if (m.wParam & 0xFF00) Fail("a report's wParam keeps bits 8-15 clear (wheel 0-7, dx 16-23, dy 24-31)");
    m.repeat = RepeatSuffix(w);
    return m;
}

Action MouseLine(Words& w) {
    return Dispatch(w, "a mouse command",
                    {{"pair", Plain<step::MousePair>},
                     {"unpair", Plain<step::MouseUnpair>},
                     {"connect", Plain<step::MouseConnect>},
                     {"disconnect", Plain<step::MouseDisconnect>},
                     {"move", MouseMoveLine},
                     {"press", MouseButtonLine<true>},
                     {"release", MouseButtonLine<false>},
                     {"click", MouseClickLine},
                     {"wheel", MouseWheelLine},
                     {"raw", MouseRawLine}});
}

Action ScreenLine(Words& w) {
    step::Screen s;
    s.width = static_cast<int>(w.Int("the width in pixels", 64, 2048));
    s.height = static_cast<int>(w.Int("the height in pixels", 64, 2048));
    w.End();
    return s;
}

Action DeviceKeptLine(Words& w) {
    step::DeviceKept d;
    // Taken as written; it is not joined to the scenario's folder as HostPath would do.
    d.folder = w.Take("the device folder");
    w.End();
    return d;
}

Action DeviceLine(Words& w) {
    return Dispatch(w, "fresh or kept", {{"fresh", Plain<step::DeviceFresh>}, {"kept", DeviceKeptLine}});
}

Action RegImportLine(Words& w) {
    step::RegImport r;
    r.file = w.HostPath("a .reg file");
    // The line is checked for stray words before the file is opened.
    w.End();
    r.text = w.ReadHostFile(r.file);
    // Checked now against a scratch hive, so a broken file stops the run before it starts.
    if (std::string why = ce::probe::CheckRegText(r.text, r.file.string()); !why.empty())
        throw ParseError{"\x01" + why};
    return r;
}

Action RegSetLine(Words& w) {
    step::RegSet r;
    r.key = RegistryKey(w);
    r.name = ValueName(w);
    RegistryData(w, r);
    return r;
}

Action RegDeleteLine(Words& w) {
    step::RegDelete r;
    r.key = RegistryKey(w);
    if (w.More()) r.name = ValueName(w);
    w.End();
    return r;
}

Action RegLine(Words& w) {
    return Dispatch(w, "import, set or delete",
                    {{"import", RegImportLine}, {"set", RegSetLine}, {"delete", RegDeleteLine}});
}

Action FilePutLine(Words& w) {
    step::FilePut f;
    f.devicePath = w.DevicePath("a device path");
    std::filesystem::path host = w.HostPath("a file of this machine");
    // The contents are copied into the step now, so a missing file stops the parse and a later
    // change on this machine has no effect on the run.
    f.data = w.ReadHostFile(host);
    w.End();
    return f;
}

Action FileWriteLine(Words& w) {
    step::FilePut f;
    f.devicePath = w.DevicePath("a device path");
    // Makes the same step as `put`, with the bytes taken from the line. Without text it holds no
    // bytes, and no line end is added.
    f.data = w.More() ? w.Take("the text") : "";
    w.End();
    return f;
}

Action FileRemoveLine(Words& w) {
    step::FileRemove f;
    f.devicePath = w.DevicePath("a device path");
    w.End();
    return f;
}

Action FileLine(Words& w) {
    return Dispatch(w, "put, write or remove",
                    {{"put", FilePutLine}, {"write", FileWriteLine}, {"remove", FileRemoveLine}});
}

Action StartLine(Words& w) {
    step::Start s;
    s.program = w.DevicePath("a program's device path");
    // The command line is a single word, so one holding blanks has to be quoted.
    if (w.More()) s.commandLine = w.Take("the command line");
    w.End();
    return s;
}

template <uint32_t kMode>
Action RadioModeLine(Words& w) {
    w.End();
    return step::Radio{kMode};
}

Action RadioFailLine(Words& w) {
    step::RadioFail r;
    r.count = static_cast<int>(w.Int("how many switch-on attempts fail (-1: all)", -1, 100000));
    w.End();
    return r;
}

Action RadioLine(Words& w) {
    // `on` and `connectable` share mode 1; the numbers are those RadioModeCode returns for the
    // same words.
    return Dispatch(w, "on, off, discoverable or fail",
                    {{"on", RadioModeLine<1>},
                     {"off", RadioModeLine<0>},
                     {"discoverable", RadioModeLine<2>},
                     {"connectable", RadioModeLine<1>},
                     {"fail", RadioFailLine}});
}

Action FailLine(Words& w) {
    step::Fail f;
    f.fault = w.Take("a fault name (bluetooth.on, driver.load, registry.open, file.open, ...)");
    // A bare `fail file.open` means a count of 1.
    f.count = w.More() ? static_cast<int>(w.Int("a count (-1: every call, 0: clear)", -1, 100000)) : 1;
    w.End();
    return f;
}

Action TapWindowLine(Words& w) {
    step::TapWindow t;
    t.selector = WindowSelectorWord(w);
    if (w.TakeIf("hold")) t.holdMs = w.Duration("a hold time");
    w.End();
    return t;
}

Action TapLine(Words& w) {
    // Tested before the coordinates, since `window` would fail as a number.
    if (w.TakeIf("window")) return TapWindowLine(w);
    step::Tap t;
    t.x = static_cast<int>(w.Int("x", 0, 4095));
    t.y = static_cast<int>(w.Int("y", 0, 4095));
    if (w.TakeIf("hold")) t.holdMs = w.Duration("a hold time");
    w.End();
    return t;
}

Action DragLine(Words& w) {
    step::Drag d;
    using Part = std::pair<const char*, int*>;
    // The four numbers come as start x, start y, end x, end y: `drag 10 20 30 40` goes from (10,
    // 20) to (30, 40).
    for (auto [what, field] : {Part{"x0", &d.x0}, Part{"y0", &d.y0}, Part{"x1", &d.x1}, Part{"y1", &d.y1}})
        *field = static_cast<int>(w.Int(what, 0, 4095));
    if (w.TakeIf("for")) d.durationMs = w.Duration("a duration");
    w.End();
    return d;
}

template <step::Key::Action kAction>
Action KeyActionLine(Words& w) {
    std::string name = w.Take("a key");
    auto code = KeyCode(name);
    if (!code) Fail("unknown key '" + name + "' (see --help for the names)");
    w.End();
    return step::Key{*code, kAction};
}

Action KeyLine(Words& w) {
    return Dispatch(w, "press, release or tap",
                    {{"press", KeyActionLine<step::Key::Action::Press>},
                     {"release", KeyActionLine<step::Key::Action::Release>},
                     {"tap", KeyActionLine<step::Key::Action::Tap>}});
}

Action TypeLine(Words& w) {
    std::string text = w.Take("the text to type (in \"quotes\" when it holds blanks)");
    if (text.empty()) Fail("there is no text to type");
    step::Type t{Utf16(text)};
    // The test runs on UTF-16 units; the halves of a surrogate pair lie far above these values and
    // pass. Tab and line ends are refused.
    for (char16_t c : t.text)
        if (c < 0x20 || c == 0x7F) Fail("the text to type holds a control character; use 'key tap' for such keys");
    w.End();
    return t;
}

Action WaitLine(Words& w) {
    step::Wait s{w.Duration("a duration")};
    w.End();
    return s;
}

Action AnswerLine(Words& w) {
    std::string word = w.Take("a button (ok, cancel, yes, no, retry, abort, ignore)");
    auto code = AnswerCode(word);
    if (!code)
        Fail("expected a message-box button (ok, cancel, yes, no, retry, abort, ignore), got '" + word + "'");
    w.End();
    return step::Answer{*code};
}

Action ScreenshotLine(Words& w) {
    step::Screenshot s;
    s.file = w.Take("a file name");
    // No path separator passes, so the name can't lead into another folder.
    for (char c : s.file)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            Fail("a screenshot's name holds letters, digits, '-', '_' and '.' only: '" + s.file + "'");
    // The length is tested first because size() - 4 would wrap around for a shorter name. "shot"
    // becomes "shot.png", while "Shot.PNG" stays as it is.
    if (s.file.size() < 4 || Lower(s.file.substr(s.file.size() - 4)) != ".png") s.file += ".png";
    w.End();
    return s;
}

// The commands, by their first word.
const Command kCommands[] = {
    {"screen", ScreenLine}, {"device", DeviceLine},      {"reg", RegLine},
    {"file", FileLine},     {"boot", Plain<step::Boot>}, {"start", StartLine},
    {"radio", RadioLine},   {"fail", FailLine},          {"mouse", MouseLine},
    {"tap", TapLine},       {"drag", DragLine},          {"key", KeyLine},
    {"type", TypeLine},
    {"wait", WaitLine},     {"answer", AnswerLine},      {"screenshot", ScreenshotLine},
    {"expect", ExpectLine},
};

// Looks words up as Dispatch does, but an unknown one is answered with a pointer to the help
// instead of the full list.
Action ParseLine(Words& w) {
    std::string verb = Lower(w.Take("a command"));
    for (const Command& c : kCommands)
        if (verb == c.word) return c.parse(w);
    Fail("unknown command '" + verb + "' (see handheld --help)");
}

}  // namespace

Phase Step::WhenAllowed() const {
    // The phase is a constant of the step's type, read through the variant. A new step type
    // without kPhase does not compile, so it can't slip past the boot order checks.
    return std::visit([](const auto& a) { return std::decay_t<decltype(a)>::kPhase; }, action);
}

bool Step::IsExpectation() const {
    return std::visit([](const auto& a) { return kIsExpectation<std::decay_t<decltype(a)>>; }, action);
}

// Stops at the first bad line, returning nullopt with the message in *error, so `error` must not
// be null. On success *error is left untouched.
std::optional<Scenario> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                          std::string* error, const HostFileReader& readHostFile) {
    Scenario scenario;
    scenario.file = file;
    std::filesystem::path base = file.parent_path();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline splits at '\n', so a file with CRLF line ends leaves a '\r' that would otherwise
        // stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Builds "file:12: message" from the current line number. Its nullopt converts to the
        // function's own result, which is why callers write `return fail(...)`.
        auto fail = [&](const std::string& what) {
            *error = file.string() + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        std::string why;
        auto words = SplitWords(line, &why);
        if (!words) return fail(why);
        // A line without words makes no step, but it has been counted, so later messages still
        // give the right line.
        if (words->empty()) continue;
        Words w(*words, base, readHostFile);
        Step step;
        step.line = number;
        try {
            step.action = ParseLine(w);
        } catch (const ParseError& e) {
            // The marker is cut off, and the rest keeps the place inside the .reg file next to the
            // scenario's own line.
            if (!e.what.empty() && e.what[0] == '\x01')  // a .reg file's own location
                return fail("in the imported file: " + e.what.substr(1));
            return fail(e.what);
        }
        step.source = line;
        // Reflects the lines before this one, so the first `boot` sees false and a second one is
        // refused.
        bool booted = scenario.boot.has_value();
        Phase phase = step.WhenAllowed();
        if (phase == Phase::Boot && booted) return fail("the device is booted already");
        if (phase == Phase::BeforeBoot && booted)
            return fail("'" + (*words)[0] + "' chooses how the device boots: put it before 'boot'");
        if (phase == Phase::AfterBoot && !booted)
            return fail("'" + (*words)[0] + "' needs a booted device: put it after 'boot'");
        // Must come before the push_back: the size is then the index the boot step is about to
        // get. After two earlier steps it is 2.
        if (phase == Phase::Boot) scenario.boot = scenario.steps.size();
        scenario.steps.push_back(std::move(step));
    }
    // A scenario with no `boot` line is returned as well, with its boot index unset.
    return scenario;
}

std::optional<Scenario> ParseScenarioFile(const std::filesystem::path& file, std::string* error) {
    // Binary mode passes the line ends through unchanged; ParseScenarioText removes the '\r'
    // itself.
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
