// The trace records only what its schema names, and a lookup of a field an event lacks fails.
#include "platform/probe/trace_schema.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/probe/trace.h"

namespace {

// One row of the table below: an event's name, the fields offered for it and what the check should
// say of them.
struct Violation {
    const char* event;
    std::vector<ce::TraceField> fields;
    const char* why;  // a part of the message; "" when the event fits
};

TEST(TraceSchema, SaysWhyAnEventDoesNotFit) {
    // Each refused row holds one mistake, so its message can only come from that one. The parts
    // are cut short where a list goes on: "(known: beep, bluetooth," still matches when later
    // names are added.
    const Violation cases[] = {
        {"window", {{"title", "Settings"}, {"class", "Dialog"}, {"op", "show"}, {"hwnd", 0x1234}}, ""},
        {"window", {}, ""},  // every field may be left out: launch and driver events carry some only
        {"launch", {{"file", "\\x.exe"}, {"ok", false}, {"error", 2}}, ""},
        {"mouse_evnet", {{"flags", 1}}, "unknown trace event 'mouse_evnet' (known: beep, bluetooth,"},
        {"window", {{"titel", "Settings"}}, "no field 'titel' (its fields: title, class, op, hwnd)"},
        {"window", {{"hwnd", "0x1234"}}, "'hwnd' of the 'window' event is a number, not a text"},
        {"launch", {{"ok", 1}}, "'ok' of the 'launch' event is true or false, not a number"},
        {"power", {{"op", true}}, "'op' of the 'power' event is a text, not true or false"},
        {"power", {{"op", "boot"}, {"op", "reboot"}}, "'op' of the 'power' event is given twice"},
    };
    for (const auto& c : cases) {
        std::string why = ce::SchemaViolation(c.event, c.fields);
        // An empty part would be found at position 0 of any message, so a fitting event is
        // compared with the whole text instead.
        if (std::string(c.why).empty())
            EXPECT_EQ(why, "") << c.event;
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << c.event << ": " << why;
    }
}

TEST(TraceSchema, NamesAreUniqueAndPlain) {
    // insert() gives false in second when the name is already in the set, which is how a duplicate
    // shows.
    std::set<std::string_view> events;
    for (const auto& e : ce::TraceSchema()) {
        EXPECT_TRUE(events.insert(e.name).second) << "twice: " << e.name;
        EXPECT_FALSE(e.about.empty()) << e.name;
        std::set<std::string_view> fields;
        for (const auto& f : e.fields) {
            EXPECT_TRUE(fields.insert(f.name).second) << e.name << "." << f.name;
            // npos means none of the five characters occurs; a '|' in a name, for one, would split
            // its cell in the Markdown table.
            EXPECT_EQ(f.name.find_first_of(" =~\"|"), std::string_view::npos) << e.name << "." << f.name;
        }
    }
    // The pairing events are the radio's own: one event name, told apart by op.
    ASSERT_NE(ce::FindTraceEvent("bluetooth"), nullptr);
    // The assertion above ends the test on null, so the pointer is valid here.
    EXPECT_NE(ce::FindTraceEvent("bluetooth")->Field("profile"), nullptr);
}

TEST(TraceSchema, TheMarkdownTableHasARowPerEvent) {
    std::string table = ce::TraceSchemaMarkdown();
    size_t rows = 0;
    // Counts line ends, so the last row needs one too: three events would give five. Searching
    // from at + 1 steps past the one just found; from at, the loop would never end.
    for (size_t at = table.find('\n'); at != std::string::npos; at = table.find('\n', at + 1)) ++rows;
    EXPECT_EQ(rows, ce::TraceSchema().size() + 2);  // the header and its rule
    EXPECT_NE(table.find("| `bluetooth` | `op` (`set_mode`, `get_mode`, `pair`, `unpair`)"),
              std::string::npos);
}

class TraceTest : public ::testing::Test {
protected:
    // Must stay above trace_, which is built from it: members are initialised in the order they
    // are declared.
    ce::DeviceClock clock_{ce::ClockMode::Virtual};
    ce::Trace trace_{clock_};
};

TEST_F(TraceTest, AMissingOrMistypedFieldFailsTheLookup) {
    trace_.Record("launch", {{"file", "\\Windows\\ctlpnl.exe"}, {"ok", true}, {"pid", 0x10042}});
    const ce::TraceEvent e = trace_.Events().at(0);
    EXPECT_EQ(e.Text("file"), "\\Windows\\ctlpnl.exe");
    // 0x10042 needs more than 16 bits; cut to 16 it would read 0x42.
    EXPECT_EQ(e.Number("pid"), 0x10042);
    EXPECT_EQ(e.Number("ok"), 1);  // a flag reads as 1 or 0
    EXPECT_TRUE(e.Has("pid"));
    EXPECT_FALSE(e.Has("error"));
    EXPECT_THROW(e.Number("error"), std::out_of_range);  // not there
    EXPECT_THROW(e.Text("fiel"), std::out_of_range);     // misspelt
    EXPECT_THROW(e.Text("pid"), std::out_of_range);      // a number, not a text
    EXPECT_THROW(e.Number("file"), std::out_of_range);   // a text, not a number
}

TEST_F(TraceTest, AskingForAnUnknownEventThrows) {
    trace_.Record("beep", {{"type", 0}});
    EXPECT_EQ(trace_.EventsNamed("beep").size(), 1u);
    // A known event that was not recorded gives an empty list, so a misspelt name cannot pass for
    // one that never happened.
    EXPECT_TRUE(trace_.EventsNamed("power").empty());
    EXPECT_THROW(trace_.EventsNamed("beeep"), std::invalid_argument);
}

using TraceDeathTest = TraceTest;

TEST_F(TraceDeathTest, RecordingWhatTheSchemaLacksStopsTheDevice) {
    EXPECT_DEATH(trace_.Record("mouse_evnet", {{"flags", 1}}), "unknown trace event 'mouse_evnet'");
    EXPECT_DEATH(trace_.Record("window", {{"titel", "x"}}), "has no field 'titel'");
    EXPECT_DEATH(trace_.Record("window", {{"hwnd", "x"}}), "is a number, not a text");
    // Numbers in their row's order take a shorter way, which checks their kind too.
    EXPECT_DEATH(trace_.Record("mouse_event", {{"flags", 1}, {"dx", true}}), "is a number, not true or false");
    EXPECT_TRUE(trace_.Events().empty());
}

}  // namespace
