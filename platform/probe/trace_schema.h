// The trace's schema: every event the device records, with its fields and their types. The
// trace refuses anything else, the scenario parser checks expectations against it, and the
// README's table of events is printed from it (`handheld schema`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ce {

enum class TraceType { Number, Text, Flag };

struct TraceFieldRow {
    std::string_view name;
    TraceType type;
    std::string_view values = {};  // the values it takes, as the README shows them (markdown)
};

struct TraceEventRow {
    std::string_view name;
    std::vector<TraceFieldRow> fields;  // in the order the device records them
    std::string_view about;              // what one event means (markdown)

    const TraceFieldRow* Field(std::string_view field) const;
    std::string FieldNames() const;  // "title, class, op, hwnd"
};

// Names are mostly the schema's own literals, which the linker keeps once: the same address
// is the same name without comparing the text.
inline bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

// Every event, by name.
const std::vector<TraceEventRow>& TraceSchema();
const TraceEventRow* FindTraceEvent(std::string_view name);
std::string TraceEventNames();  // "beep, bluetooth, controlpanel, ..."
const char* TraceTypeName(TraceType type);

// The README's table of events: one row per event, in the schema's order.
std::string TraceSchemaMarkdown();

}  // namespace ce
