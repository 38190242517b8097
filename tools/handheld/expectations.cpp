/*
 * Checks the expectations of a run against its trace and against the live windows and processes.
 * Each Check returns "" when the expectation holds, else a sentence saying what was found instead.
 * The event checks share a TraceCursor: a matched ExpectEvent moves it forward, and the other two
 * only read it. Window checks and WindowCentre find their windows through the same selector
 * helpers, from snapshots taken at the time of the call.
 */
#include "tools/handheld/expectations.h"

#include <algorithm>
#include <map>

#include "platform/probe/process_probe.h"
#include "platform/probe/window_probe.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

// Gives a field as text for patterns and plain comparison. What is neither string nor bool is read
// as a 64-bit integer.
std::string FieldText(const ce::TraceField& f) {
    if (auto* s = std::get_if<std::string>(&f.value)) return *s;
    if (auto* b = std::get_if<bool>(&f.value)) return *b ? "true" : "false";
    return std::to_string(std::get<int64_t>(f.value));
}

// A pattern may match anywhere in the text, so "1" finds the number 214. Without one, numbers are
// compared by value and the rest as exact text; a wanted value that does not parse as an integer
// never matches a number.
bool FieldMatches(const ce::TraceField& f, const FieldMatch& m) {
    if (m.pattern) return std::regex_search(FieldText(f), *m.pattern);
    if (auto* n = std::get_if<int64_t>(&f.value)) {
        int64_t want = 0;
        return ParseInteger(m.value, INT64_MIN / 2, INT64_MAX / 2, &want) && want == *n;
    }
    return FieldText(f) == m.value;
}

// Both ends of a range count. Within is measured from `previous`, the time of the last matched
// event: with previous = 1200 and to = 300 it accepts 1200 to 1500, and 1199 is too early.
bool InWindow(uint64_t t, const TimeWindow& w, uint64_t previous) {
    switch (w.kind) {
        case TimeWindow::Kind::Any:
            return true;
        case TimeWindow::Kind::At:
            return t == w.from;
        case TimeWindow::Kind::Between:
            return t >= w.from && t <= w.to;
        case TimeWindow::Kind::Within:
            return t >= previous && t <= previous + w.to;
    }
    return false;
}

// Shows the pattern in messages, with '~' before a regular expression and '=' before a plain
// value.
std::string Describe(const EventPattern& p) {
    std::string d = "'" + p.event + "'";
    for (const auto& f : p.fields) d += " " + f.key + (f.pattern ? "~" : "=") + f.value;
    return d;
}

bool Matches(const ce::TraceEvent& event, const EventPattern& p) {
    return Matches(event, p.event, p.fields);
}

// Within is shown as the absolute deadline, so it can be compared with the times in the trace.
std::string WhenText(const TimeWindow& w, uint64_t previous) {
    switch (w.kind) {
        case TimeWindow::Kind::At:
            return " at " + std::to_string(w.from) + " ms";
        case TimeWindow::Kind::Between:
            return " between " + std::to_string(w.from) + " and " + std::to_string(w.to) + " ms";
        case TimeWindow::Kind::Within:
            return " by " + std::to_string(previous + w.to) + " ms";
        default:
            return "";
    }
}

}  // namespace

// The name must be equal and each listed field must be present and match. Other fields of the
// event are ignored, and an empty list matches on the name alone.
bool Matches(const ce::TraceEvent& event, const std::string& name, const std::vector<FieldMatch>& fields) {
    if (event.event != name) return false;
    for (const auto& m : fields) {
        const ce::TraceField* f = event.Find(m.key);
        if (!f || !FieldMatches(*f, m)) return false;
    }
    return true;
}

// Counts over the whole trace, not from the cursor; the cursor's time matters only to a Within
// window. The count must be exact, so extra events fail too.
std::string Check(const step::ExpectEventCount& e, const TraceFile& trace, const TraceCursor& cursor) {
    const EventPattern& p = e.pattern;
    int64_t n = 0;
    trace.Scan({}, [&](const TracePlace&, const ce::TraceEvent& event, std::string_view) {
        if (Matches(event, p) && InWindow(event.t, p.when, cursor.lastTime)) ++n;
        return true;
    });
    if (n == e.count) return "";
    return std::to_string(n) + " " + Describe(p) + " events" + WhenText(p.when, cursor.lastTime) + ", not " +
           std::to_string(e.count);
}

// Looks only from the cursor on, so events up to the last matched one do not count against it. The
// message doubles as the result: it stays empty when nothing is found.
std::string Check(const step::ExpectNoEvent& e, const TraceFile& trace, const TraceCursor& cursor) {
    const EventPattern& p = e.pattern;
    std::string found;
    trace.Scan(cursor.next, [&](const TracePlace&, const ce::TraceEvent& event, std::string_view line) {
        if (!Matches(event, p) || !InWindow(event.t, p.when, cursor.lastTime)) return true;
        found = "there is one: " + std::string(line);
        return false;
    });
    return found;
}

// Takes the first match from the cursor on and moves the cursor past it, so successive
// expectations must be met in trace order. A failure leaves the cursor where it was.
std::string Check(const step::ExpectEvent& e, const TraceFile& trace, TraceCursor& cursor) {
    const EventPattern& p = e.pattern;
    bool matched = false;
    trace.Scan(cursor.next, [&](const TracePlace& place, const ce::TraceEvent& event, std::string_view line) {
        if (!Matches(event, p) || !InWindow(event.t, p.when, cursor.lastTime)) return true;
        // Resumes after this line and its line end: a 50-byte line with index 4 at offset 200
        // gives index 5 and offset 251.
        cursor.next = {place.index + 1, place.offset + line.size() + 1};
        cursor.lastTime = event.t;
        matched = true;
        return false;
    });
    if (matched) return "";
    // Say what came closest: the same event elsewhere in time, or before the cursor.
    std::string why = "no " + Describe(p) + " event" + WhenText(p.when, cursor.lastTime) +
                      (cursor.next.index ? " after the one matched before (at " + std::to_string(cursor.lastTime) + " ms)"
                                         : "");
    std::string elsewhere, earlier;
    std::vector<std::string> last;  // the last three of the same name after the cursor
    // A second pass over the whole trace, this time without the time window, gathers near misses
    // for the message.
    trace.Scan({}, [&](const TracePlace& place, const ce::TraceEvent& event, std::string_view line) {
        const bool after = place.index >= cursor.next.index;
        if (Matches(event, p)) {
            // After the cursor, a full match can only have failed on its time, since the first
            // scan would have taken it otherwise.
            if (after && elsewhere.empty()) elsewhere = line;
            if (!after && earlier.empty()) earlier = line;
        }
        if (after && event.event == p.event) {
            if (last.size() == 3) last.erase(last.begin());
            last.emplace_back(line);
        }
        return true;
    });
    // The closest miss is told first: right event at the wrong time, then right event before the
    // cursor, then events that share just the name.
    if (!elsewhere.empty()) return why + "; there is " + elsewhere;
    if (!earlier.empty()) return why + "; one comes earlier, out of order: " + earlier;
    std::string seen;
    for (const auto& l : last) seen += (seen.empty() ? "" : "\n      ") + l;
    if (!seen.empty()) why += "; the last '" + p.event + "' events:\n      " + seen;
    return why;
}

namespace {

// Titles and class names must be equal, including case. An id is tested on child windows only.
bool Selected(const ce::probe::WindowSnapshot& w, const WindowSelector& s) {
    switch (s.by) {
        case WindowSelector::By::Title:
            return w.text == s.name;
        case WindowSelector::By::Class:
            return w.className == s.name;
        case WindowSelector::By::Id:
            return !w.topLevel && w.id == s.id;
    }
    return false;
}

std::string Who(const WindowSelector& s) {
    if (s.by == WindowSelector::By::Id) return "id " + std::to_string(s.id);
    return (s.by == WindowSelector::By::Class ? "class " : "") + ("\"" + Utf8(s.name) + "\"");
}

// Takes a new snapshot of the windows on each call, so the result shows their state at that
// moment.
std::vector<ce::probe::WindowSnapshot> Named(const WindowSelector& s) {
    std::vector<ce::probe::WindowSnapshot> found;
    for (auto& w : ce::probe::Windows())
        if (Selected(w, s)) found.push_back(std::move(w));
    return found;
}

// Why one window fails a check; "" when it passes. `checked`: its BM_GETCHECK state.
std::string Fails(const ce::probe::WindowSnapshot& w, bool checked, const WindowCheck& c) {
    using Kind = WindowCheck::Kind;
    switch (c.kind) {
        case Kind::Checked:
            return checked ? "" : "it is not checked";
        case Kind::Unchecked:
            return checked ? "it is checked" : "";
        case Kind::Visible:
            return w.visible ? "" : "it is hidden";
        case Kind::Hidden:
            return w.visible ? "it is visible" : "";
        case Kind::Enabled:
            return w.enabled ? "" : "it is disabled";
        case Kind::Disabled:
            return w.enabled ? "it is enabled" : "";
        case Kind::Text:
            return w.text == ce::Utf8ToUtf16(c.text) ? "" : "its text is \"" + Utf8(w.text) + "\"";
        // Names the window that is in front instead, or "nothing" when there is none.
        case Kind::Front: {
            if (w.front) return "";
            auto fg = ce::probe::ForegroundWindow();
            return "it is not in front; in front is " +
                   (fg ? "\"" + Utf8(fg->text) + "\" (class " + Utf8(fg->className) + ")"
                       : std::string("nothing"));
        }
        // These concern the whole set of windows found, which Check has judged already, so no
        // single window fails them.
        case Kind::Exists:
        case Kind::Missing:
        case Kind::Count:
            return "";
    }
    return "";
}

}  // namespace

// Judges count and absence on all windows found, then looks for one window that passes the
// remaining checks. With no checks at all it succeeds.
std::string Check(const step::ExpectWindow& e) {
    using Kind = WindowCheck::Kind;
    std::vector<ce::probe::WindowSnapshot> found = Named(e.selector);
    // A check box's state is asked of the box itself, as a program would; then each window
    // is looked at again, after its procedure ran.
    std::map<uint32_t, bool> checked;
    if (std::any_of(e.checks.begin(), e.checks.end(),
                    [](const WindowCheck& c) { return c.kind == Kind::Checked || c.kind == Kind::Unchecked; })) {
        // Sending the message runs the window's own procedure, which may change or destroy
        // windows. The answers are therefore kept by handle and the snapshots taken again; a
        // window that is gone by then drops out.
        for (const auto& w : found) checked[w.hwnd.value] = SendMessageW(w.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
        std::vector<ce::probe::WindowSnapshot> again;
        for (const auto& w : found)
            if (auto now = ce::probe::Window(w.hwnd)) again.push_back(std::move(*now));
        found = std::move(again);
    }
    std::string who = Who(e.selector);
    // Goes first because these two can hold with no window at all, while the other kinds need one.
    for (const WindowCheck& c : e.checks) {
        if (c.kind == Kind::Count && static_cast<int64_t>(found.size()) != c.count)
            return std::to_string(found.size()) + " windows of " + who + ", not " + std::to_string(c.count);
        if (c.kind == Kind::Missing && !found.empty()) return "a window of " + who + " exists";
    }
    bool needsOne = std::any_of(e.checks.begin(), e.checks.end(), [](const WindowCheck& c) {
        return c.kind != Kind::Count && c.kind != Kind::Missing;
    });
    if (!needsOne) return "";
    if (found.empty()) return "no window of " + who;
    // The checks hold when one of the windows so named passes every one of them.
    std::string why;
    // One window must pass all the checks; two that each pass half do not add up. If none does,
    // the message gives the first failed check of the last window tried.
    for (const auto& w : found) {
        why.clear();
        // A handle missing from `checked` reads as false, which does no harm: the map is filled
        // whenever a check asks for that state.
        for (const WindowCheck& c : e.checks)
            if (why = Fails(w, checked[w.hwnd.value], c); !why.empty()) break;
        if (why.empty()) return "";
    }
    return "the window of " + who + ": " + why;
}

// Finds the middle of a window's rectangle: left 10 and right 50 give x = 30. Returns nothing,
// with the reason in `why`, when no window qualifies.
std::optional<POINT> WindowCentre(const WindowSelector& selector, std::string* why) {
    std::vector<ce::probe::WindowSnapshot> found = Named(selector);
    // Front to back: the first visible window so named, or holding a control so named.
    const ce::probe::WindowSnapshot* best = nullptr;
    // The lowest zOrder is the frontmost; a window with a negative one is passed over.
    for (const auto& w : found)
        if (w.visible && w.zOrder >= 0 && (!best || w.zOrder < best->zOrder)) best = &w;
    if (best) return POINT{(best->rect.left + best->rect.right) / 2, (best->rect.top + best->rect.bottom) / 2};
    std::string who = Who(selector);
    *why = found.empty() ? "no window of " + who : "the window of " + who + " is hidden";
    return std::nullopt;
}

// Counts the running processes of one program by its file name; entries that no longer run are
// skipped.
std::string Check(const step::ExpectProcess& e) {
    // Lowers A to Z only, so "Calc.EXE" equals "calc.exe" while letters outside ASCII must match
    // exactly.
    auto fold = [](std::u16string s) {
        for (auto& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    int64_t n = 0;
    for (const auto& p : ce::probe::Processes())
        if (p.running && fold(p.exeName) == fold(e.exeName)) ++n;
    std::string name = Utf8(e.exeName);
    using Kind = step::ExpectProcess::Kind;
    if (e.kind == Kind::Running && n == 0) return name + " is not running";
    if (e.kind == Kind::Gone && n > 0) return name + " is running";
    if (e.kind == Kind::Count && n != e.count)
        return std::to_string(n) + " processes of " + name + " run, not " + std::to_string(e.count);
    return "";
}

}  // namespace handheld
