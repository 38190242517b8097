/*
 * Holds the table of events a trace may contain and answers questions about it: finding an event
 * or a field by name, listing names for error messages, and printing the table as Markdown. The
 * rows are built once and then stay constant at fixed addresses, so callers may keep pointers to
 * them for as long as the process runs. FindTraceEvent reaches them through an index by name
 * length that is built on its first call. The order of a row's fields matters as well, because
 * recording has a quicker path for fields given in that order.
 */
#include "platform/probe/trace_schema.h"

#include <algorithm>
#include <array>

namespace ce {

namespace {

// One-letter names for the three types keep each field of the table down to a name, a letter and,
// where listed, its values.
constexpr TraceType N = TraceType::Number;
constexpr TraceType T = TraceType::Text;
constexpr TraceType F = TraceType::Flag;

// One row per event. A new event is one more row here; the README's table follows from it.
// Never destroyed: a device thread may still record while the host process exits.
const std::vector<TraceEventRow>& kSchema = *new const std::vector<TraceEventRow>{
    {"power", {{"op", T, "`boot`, `reboot`, `suspend`"}}, "the device boots, reboots or suspends"},
    {"process",
     {{"op", T, "`start`, `exit`"}, {"pid", N}, {"name", T}, {"params", T}, {"code", N}, {"normal", F}},
     "a process starts (`params`: its command line) or ends (`code`, `normal`)"},
    {"window",
     {{"title", T}, {"class", T}, {"op", T, "`show`, `hide`, `destroy`, `foreground`"}, {"hwnd", N}},
     "a top-level window shown, hidden, destroyed or brought forward"},
    {"mouse_event", {{"flags", N}, {"dx", N}, {"dy", N}, {"data", N}}, "injected mouse or stylus input"},
    {"keybd_event", {{"vk", N}, {"scan", N}, {"flags", N}}, "injected key input"},
    {"character",
     {{"code", N}, {"hwnd", N}},
     "a character the input panel sent without a key (`code`: its UTF-16 unit), as WM_CHAR to `hwnd`"},
    {"gesture",
     {{"type", T, "`tapandhold`"}, {"hwnd", N}, {"x", N}, {"y", N}, {"class", T}},
     "the shell's tap-and-hold on a window"},
    {"launch",
     {{"file", T}, {"params", T}, {"ok", F}, {"program", T}, {"commandLine", T}, {"pid", N}, {"error", N}},
     "`ShellExecuteEx`: `program`, `commandLine` and `pid` when it started one, else `error`"},
    {"messagebox",
     {{"text", T}, {"caption", T}, {"style", N}, {"answer", N}},
     "a message box, once answered"},
    {"dialog",
     {{"op", T, "`end`"}, {"title", T}, {"hwnd", N}, {"result", N}, {"modal", F}},
     "`EndDialog`: the dialog and the result it ends with"},
    {"display", {{"orientation", N}, {"width", N}, {"height", N}}, "a display mode change"},
    {"beep", {{"type", N}}, "`MessageBeep`"},
    {"cursor",
     {{"op", T, "`show`, `hide`"}, {"x", N}, {"y", N}},
     "the wait cursor comes onto the screen (`x`, `y`: its top-left corner) or leaves it"},
    {"bluetooth",
     {{"op", T, "`set_mode`, `get_mode`, `pair`, `unpair`"},
      {"mode", N},
      {"ok", F},
      {"by", T, "`api`, `probe`"},
      {"error", N},
      {"address", T},
      {"profile", T},
      {"name", T}},
     "the radio's mode set (`mode`, `by` or `error`) or a failed query (`error`); a device paired "
     "(`address`, `profile`, `name`) or unpaired (`address`, `profile`, `ok`)"},
    {"driver",
     {{"op", T, "`activate`, `open`, `ioctl`, `deactivate`"},
      {"key", T},
      {"ok", F},
      {"handle", N},
      {"name", T},
      {"access", N},
      {"disposition", N},
      {"code", N},
      {"in", N},
      {"size", N},
      {"error", N}},
     "stream-driver calls: `activate` (`key`, then `handle` and `name` or `error`), `open` (`name`, "
     "`access`, `disposition`), "
     "`ioctl` (`code`, `in`, `size`), `deactivate` (`handle`)"},
    {"mouse",
     {{"op", T, "`connect`, `disconnect`"}, {"address", T}},
     "the mouse switched on and in range, or off"},
    {"mouse_report", {{"wparam", N}, {"lparam", N}, {"window", N}}, "a report the HID driver posted"},
    {"mouse_report_dropped",
     {{"wparam", N},
      {"lparam", N},
      {"reason", T,
       "`mouse off`, `radio off`, `not paired`, `driver not loaded`, `no report window`, `window gone`"}},
     "a report that reached no window"},
    {"controlpanel",
     {{"op", T, "`open`, `page`, `skip`"},
      {"library", T},
      {"applet", N},
      {"page", N},
      {"name", T},
      {"params", T},
      {"reason", T}},
     "the control panel opens an applet or one of its pages, or skips an applet (`reason`)"},
    {"kernel_io_control", {{"code", N}}, "`KernelIoControl`"},
    {"tray",
     {{"op", T, "`add`, `modify`, `delete`"}, {"hwnd", N}, {"id", N}, {"ok", F}},
     "notification icons"},
    {"today", {{"item", T}}, "a tap on the Today screen"},
    {"menu",
     {{"owner", N}, {"items", T}, {"x", N}, {"y", N}, {"command", N}},
     "a popup menu, once closed: its items (a vertical bar between two, ` (grayed)` after a grayed one), "
     "its top-left corner and the command chosen (0 for none)"},
    {"browser",
     {{"op", T, "`open`"}, {"page", T}, {"title", T}, {"ok", F}},
     "the browser shows a page: the file it read and the title it shows; `ok` false when it could not be read"},
};

std::string Code(std::string_view s) {
    return "`" + std::string(s) + "`";
}

}  // namespace

// A linear search by text, which suits rows of a few fields. The pointer leads into the row's own
// vector, so for a row of the schema it stays valid; nullptr means the event has no such field.
const TraceFieldRow* TraceEventRow::Field(std::string_view field) const {
    auto it =
        std::find_if(fields.begin(), fields.end(), [&](const TraceFieldRow& f) { return f.name == field; });
    return it == fields.end() ? nullptr : &*it;
}

std::string TraceEventRow::FieldNames() const {
    std::string out;
    // The separator goes in front of each name but the first, so nothing trails at the end, and a
    // row without fields would give an empty string.
    for (const auto& f : fields) out += (out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}

// Gives the table itself rather than a copy, so pointers to its rows and views of its names
// outlast the call.
const std::vector<TraceEventRow>& TraceSchema() {
    return kSchema;
}

const TraceEventRow* FindTraceEvent(std::string_view name) {
    // The rows by the length of their names (the longest share the last list): a lookup
    // compares one or two names.
    using ByLength = std::array<std::vector<const TraceEventRow*>, 24>;
    // Built on the first call; C++ makes threads that arrive meanwhile wait until it is complete.
    // Afterwards it is only read, so lookups need no lock.
    static const ByLength& byLength = *[] {  // never destroyed, as the schema
        auto rows = new ByLength;
        // The index is the name's length, capped at 23: `mouse_report` and `controlpanel` both go
        // to list 12, and a name of 23 or more characters would go to the last list. The pointers
        // stay valid because the schema does not change after it is built.
        for (const TraceEventRow& e : kSchema) (*rows)[std::min(e.name.size(), rows->size() - 1)].push_back(&e);
        return rows;
    }();
    // The cap must be the same as when the lists were filled, or long names would be sought in the
    // wrong list. A 40-character name looks in list 23, and an empty name in list 0. SameName
    // checks the length again, which the last list needs because it can mix lengths.
    for (const TraceEventRow* e : byLength[std::min(name.size(), byLength.size() - 1)])
        if (SameName(e->name, name)) return e;
    return nullptr;
}

// Sorts a list of views, so the schema keeps its own order, the one TraceSchemaMarkdown prints.
std::string TraceEventNames() {
    std::vector<std::string_view> names;
    for (const auto& e : kSchema) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    std::string out;
    for (auto n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// The wording completes the sentence for a field of the wrong type, as in "is a number, not a
// text".
const char* TraceTypeName(TraceType type) {
    switch (type) {
        case TraceType::Number:
            return "a number";
        case TraceType::Text:
            return "a text";
        case TraceType::Flag:
            return "true or false";
    }
    // Reached only for a value outside the enumeration. Having no default case lets a compiler
    // warn when a new type is not handled above.
    return "";
}

// The row for `beep` comes out as "| `beep` | `type` | `MessageBeep` |". Names, values and
// descriptions are copied without escaping, so a vertical bar in one of them would split its cell;
// the description of `menu` spells the character out in words.
std::string TraceSchemaMarkdown() {
    std::string out = "| event | fields | records |\n|---|---|---|\n";
    for (const auto& e : kSchema) {
        std::string fields;
        for (const auto& f : e.fields) {
            if (!fields.empty()) fields += ", ";
            fields += Code(f.name);
            // Listed values take precedence. A flag without a list shows its two values, as `ok`
            // of `launch` does, and a number or text without one shows its name alone.
            if (!f.values.empty())
                fields += " (" + std::string(f.values) + ")";
            else if (f.type == TraceType::Flag)
                fields += " (`true`, `false`)";
        }
        out += "| " + Code(e.name) + " | " + fields + " | " + std::string(e.about) + " |\n";
    }
    return out;
}

}  // namespace ce
