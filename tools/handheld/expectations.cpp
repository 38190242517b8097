#include "tools/handheld/expectations.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

std::string FieldText(const ce::TraceField& f) {
    if (auto* s = std::get_if<std::string>(&f.value)) return *s;
    if (auto* b = std::get_if<bool>(&f.value)) return *b ? "true" : "false";
    return std::to_string(std::get<int64_t>(f.value));
}

bool FieldMatches(const ce::TraceField& f, const FieldMatch& m) {
    if (m.pattern) return std::regex_search(FieldText(f), *m.pattern);
    if (auto* n = std::get_if<int64_t>(&f.value)) {
        int64_t want = 0;
        return ParseInteger(m.value, INT64_MIN / 2, INT64_MAX / 2, &want) && want == *n;
    }
    return FieldText(f) == m.value;
}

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

std::string Describe(const Step& step) {
    std::string d = "'" + step.label + "'";
    for (const auto& f : step.fields) d += " " + f.key + (f.pattern ? "~" : "=") + f.value;
    return d;
}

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

bool Matches(const ce::TraceEvent& event, const std::string& name, const std::vector<FieldMatch>& fields) {
    if (event.event != name) return false;
    for (const auto& m : fields) {
        const ce::TraceField* f = event.Find(m.key);
        if (!f || !FieldMatches(*f, m)) return false;
    }
    return true;
}

std::string CheckTrace(const Step& step, const std::vector<ce::TraceEvent>& events, TraceCursor& cursor) {
    if (step.verb == Verb::ExpectEventCount) {
        int64_t n = std::count_if(events.begin(), events.end(), [&](const ce::TraceEvent& e) {
            return Matches(e, step.label, step.fields) && InWindow(e.t, step.when, cursor.lastTime);
        });
        if (n == step.numbers[0]) return "";
        return std::to_string(n) + " " + Describe(step) + " events" + WhenText(step.when, cursor.lastTime) +
               ", not " + std::to_string(step.numbers[0]);
    }
    if (step.verb == Verb::ExpectNoEvent) {
        for (size_t i = cursor.next; i < events.size(); ++i)
            if (Matches(events[i], step.label, step.fields) &&
                InWindow(events[i].t, step.when, cursor.lastTime))
                return "there is one: " + events[i].ToJson();
        return "";
    }
    for (size_t i = cursor.next; i < events.size(); ++i) {
        if (Matches(events[i], step.label, step.fields) &&
            InWindow(events[i].t, step.when, cursor.lastTime)) {
            cursor.next = i + 1;
            cursor.lastTime = events[i].t;
            return "";
        }
    }
    // Say what came closest: the same event elsewhere in time, or before the cursor.
    std::string why =
        "no " + Describe(step) + " event" + WhenText(step.when, cursor.lastTime) +
        (cursor.next ? " after the one matched before (at " + std::to_string(cursor.lastTime) + " ms)" : "");
    for (size_t i = cursor.next; i < events.size(); ++i)
        if (Matches(events[i], step.label, step.fields)) return why + "; there is " + events[i].ToJson();
    for (size_t i = 0; i < cursor.next && i < events.size(); ++i)
        if (Matches(events[i], step.label, step.fields))
            return why + "; one comes earlier, out of order: " + events[i].ToJson();
    std::string seen;
    int shown = 0;
    for (size_t i = events.size(); i-- > cursor.next && shown < 3;)
        if (events[i].event == step.label) {
            seen = events[i].ToJson() + (seen.empty() ? "" : "\n      ") + seen;
            ++shown;
        }
    if (!seen.empty()) why += "; the last '" + step.label + "' events:\n      " + seen;
    return why;
}

std::vector<uint32_t> FindWindows(const Step& step) {
    auto& ws = ce::Gwes();
    auto lock = ws.Lock();
    std::vector<uint32_t> found;
    for (auto& [handle, w] : ws.windows) {
        if (w->destroying) continue;
        if (step.byId) {
            if (w->IsChild() && w->id == step.controlId) found.push_back(handle);
            continue;
        }
        std::u16string key = step.byClass ? (w->cls ? w->cls->name : u"") : w->title;
        if (key == step.name) found.push_back(handle);
    }
    return found;
}

std::string WindowName(const Step& step) {
    if (step.byId) return "id " + std::to_string(step.controlId);
    return (step.byClass ? "class " : "") + ("\"" + Utf8(step.name) + "\"");
}

std::string CheckWindow(const Step& step) {
    std::vector<uint32_t> handles = FindWindows(step);
    // A check box's state is asked of the box itself, outside the window system's lock.
    std::map<uint32_t, LRESULT> checks;
    bool asksCheck = std::any_of(step.checks.begin(), step.checks.end(),
                                 [](const Check& c) { return c.what == "checked" || c.what == "unchecked"; });
    if (asksCheck)
        for (uint32_t h : handles) checks[h] = SendMessageW(HWND(h), BM_GETCHECK, 0, 0);
    auto& ws = ce::Gwes();
    auto lock = ws.Lock();
    std::vector<std::shared_ptr<ce::Window>> found;
    for (uint32_t h : handles)
        if (auto w = ws.Find(h)) found.push_back(w);
    std::string who = WindowName(step);
    for (const Check& c : step.checks) {
        if (c.what == "count" && static_cast<int64_t>(found.size()) != c.count)
            return std::to_string(found.size()) + " windows of " + who + ", not " + std::to_string(c.count);
        if (c.what == "missing" && !found.empty()) return "a window of " + who + " exists";
    }
    bool needsOne = std::any_of(step.checks.begin(), step.checks.end(),
                                [](const Check& c) { return c.what != "count" && c.what != "missing"; });
    if (!needsOne) return "";
    if (found.empty()) return "no window of " + who;
    // The checks hold when one of the windows so named passes every one of them.
    std::string why;
    for (auto& w : found) {
        why.clear();
        for (const Check& c : step.checks) {
            bool visible = ws.IsVisible(*w), enabled = ws.IsEnabled(*w);
            bool front = ws.TopLevelOf(w->handle) == ws.foreground;
            bool checked = checks[w->handle] == BST_CHECKED;
            if (c.what == "visible" && !visible) why = "it is hidden";
            if (c.what == "hidden" && visible) why = "it is visible";
            if (c.what == "enabled" && !enabled) why = "it is disabled";
            if (c.what == "disabled" && enabled) why = "it is enabled";
            if (c.what == "checked" && !checked) why = "it is not checked";
            if (c.what == "unchecked" && checked) why = "it is checked";
            if (c.what == "text" && w->title != ce::Utf8ToUtf16(c.text))
                why = "its text is \"" + Utf8(w->title) + "\"";
            if (c.what == "front" && !front) {
                auto fg = ws.Find(ws.foreground);
                why = "it is not in front; in front is " +
                      (fg ? "\"" + Utf8(fg->title) + "\" (class " + Utf8(fg->cls ? fg->cls->name : u"") + ")"
                          : std::string("nothing"));
            }
            if (!why.empty()) break;
        }
        if (why.empty()) return "";
    }
    return "the window of " + who + ": " + why;
}

std::optional<POINT> WindowCentre(const Step& step, std::string* why) {
    std::vector<uint32_t> handles = FindWindows(step);
    auto& ws = ce::Gwes();
    auto lock = ws.Lock();
    for (uint32_t h : ws.topLevel) {
        // Front to back: the first visible window so named, or holding a control so named.
        for (uint32_t candidate : handles) {
            auto w = ws.Find(candidate);
            if (!w || ws.TopLevelOf(candidate) != h || !ws.IsVisible(*w)) continue;
            RECT r = ws.ScreenRect(*w);
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    }
    *why = handles.empty() ? "no window of " + WindowName(step) : "the window of " + WindowName(step) + " is hidden";
    return std::nullopt;
}

std::string CheckProcess(const Step& step) {
    auto processes = ce::Device::Current().Processes().LiveProcesses();
    int64_t n = 0;
    for (auto& p : processes) {
        std::u16string a = p->ExeName(), b = step.name;
        auto fold = [](std::u16string s) {
            for (auto& c : s)
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            return s;
        };
        auto lock = ce::Device::Current().Sched().Lock();
        if (fold(a) == fold(b) && !p->exited) ++n;
    }
    const Check& c = step.checks.front();
    std::string name = Utf8(step.name);
    if (c.what == "running" && n == 0) return name + " is not running";
    if (c.what == "gone" && n > 0) return name + " is running";
    if (c.what == "count" && n != c.count)
        return std::to_string(n) + " processes of " + name + " run, not " + std::to_string(c.count);
    return "";
}

}  // namespace handheld
