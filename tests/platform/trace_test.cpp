// The trace's own text: every event reads back from the line it writes, and nothing else
// reads as an event; a trace that keeps nothing still hands every event on, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/probe/trace.h"

namespace {

ce::TraceEvent Event(std::string name, std::vector<ce::TraceField> fields, uint64_t t = 42) {
    return ce::TraceEvent{t, std::move(name), std::move(fields)};
}

TEST(TraceLine, EveryEventReadsBackFromItsLine) {
    const std::vector<ce::TraceEvent> cases = {
        Event("power", {{"op", "boot"}}, 0),
        Event("mouse_event", {{"flags", 0x8001}, {"dx", -1365}, {"dy", 0}}),
        Event("launch", {{"ok", true}, {"shown", false}}),
        Event("window", {{"title", std::string("quote \" back \\ tab \t nl \n cr \r bell \x07 end")}}),
        Event("window", {{"title", std::string("\xc3\xa9t\xc3\xa9")}}),
        Event("n", {{"min", INT64_MIN}, {"max", INT64_MAX}}, UINT64_MAX >> 1),
        Event("empty", {}),
    };
    for (const auto& e : cases) {
        const std::string line = e.ToJson();
        auto back = ce::TraceEvent::FromJson(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->ToJson(), line);
        EXPECT_EQ(back->t, e.t);
        ASSERT_EQ(back->fields.size(), e.fields.size()) << line;
        for (size_t i = 0; i < e.fields.size(); ++i) {
            EXPECT_EQ(back->fields[i].key, e.fields[i].key);
            EXPECT_EQ(back->fields[i].value, e.fields[i].value) << line;
        }
    }
}

TEST(TraceLine, TextTheTraceDoesNotWriteIsNoEvent) {
    const char* cases[] = {
        "",
        "{}",
        "{\"t\":1,\"event\":\"a\"",                  // unclosed
        "{\"t\":1,\"event\":\"a\"}\n",               // the line's end is not part of it
        "{\"t\":1,\"event\":\"a\"} ",                // nor is anything after it
        "{\"t\": 1,\"event\":\"a\"}",                // another spacing
        "{\"event\":\"a\",\"t\":1}",                 // another order
        "{\"t\":-1,\"event\":\"a\"}",                // time before the boot
        "{\"t\":01,\"event\":\"a\"}",                // another spelling of a number
        "{\"t\":1,\"event\":\"a\",\"n\":-0}",
        "{\"t\":1,\"event\":\"a\",\"n\":99999999999999999999}",  // beyond 64 bits
        "{\"t\":1,\"event\":\"a\",\"s\":\"\\u0041\"}",          // an escape the trace never writes
        "{\"t\":1,\"event\":\"a\",\"s\":\"\\x\"}",
        "{\"t\":1,\"event\":\"a\",\"s\":\"open}",
        "{\"t\":1,\"event\":\"a\",\"b\":True}",
        "{\"t\":1,\"event\":\"a\",\"f\":1.5}",
    };
    for (const char* line : cases) EXPECT_FALSE(ce::TraceEvent::FromJson(line)) << line;
}

TEST(TraceKeeping, ATraceThatKeepsNothingHandsEveryEventOnInOrder) {
    for (bool keep : {true, false}) {
        ce::DeviceClock clock(ce::ClockMode::Virtual);
        ce::Trace trace(clock);
        std::vector<std::string> seen;
        trace.SetListener([&](const ce::TraceEvent& e) { seen.push_back(e.ToJson()); });
        trace.SetKeeping(keep);
        trace.Record("power", {{"op", "boot"}});
        trace.Record("beep", {{"type", 0}});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "{\"t\":0,\"event\":\"power\",\"op\":\"boot\"}");
        EXPECT_EQ(seen[1], "{\"t\":0,\"event\":\"beep\",\"type\":0}");
        EXPECT_EQ(trace.Events().size(), keep ? 2u : 0u);
        EXPECT_EQ(trace.ToJsonLines(), keep ? seen[0] + "\n" + seen[1] + "\n" : "");
    }
}


// What a recording passes, in any of its forms, is what the trace keeps, hands on and writes:
// numbers, flags, texts as literals, strings, temporaries and UTF-16, in the row's order or not.
TEST(TraceKeeping, EveryFormOfAFieldIsKeptAndHandedOnAsGiven) {
    ce::DeviceClock clock(ce::ClockMode::Virtual);
    ce::Trace trace(clock);
    std::vector<std::string> told;
    trace.SetListener([&](const ce::TraceEvent& e) { told.push_back(e.ToJson()); });
    const std::string name = "a name longer than a short string keeps in place";
    const std::u16string title = u"\u00e9t\u00e9 \"quoted\"";
    trace.Record("mouse_event", {{"flags", 0x8001u}, {"dx", -1365}, {"dy", int64_t{1} << 40}, {"data", 0}});
    trace.Record("window", {{"title", std::u16string_view(title)},
                            {"class", name},
                            {"op", std::string("show")},
                            {"hwnd", 7}});
    trace.Record("tray", {{"id", 3}, {"ok", false}, {"op", "add"}});  // not in the row's order
    trace.Record("window", {{"title", "in order"}, {"op", "hide"}});   // in order for one field only
    const std::vector<ce::TraceField> given{{"ok", true}, {"op", "activate"}, {"key", name}};
    trace.Record("driver", given);
    const std::string before = trace.ToJsonLines();
    trace.Clear();
    trace.Record("dialog", {{"op", "end"}, {"title", "after the clear"}, {"modal", true}});
    const std::vector<std::string> lines = {
        R"({"t":0,"event":"mouse_event","flags":32769,"dx":-1365,"dy":1099511627776,"data":0})",
        "{\"t\":0,\"event\":\"window\",\"title\":\"\xc3\xa9t\xc3\xa9 \\\"quoted\\\"\",\"class\":\"" + name +
            "\",\"op\":\"show\",\"hwnd\":7}",
        R"({"t":0,"event":"tray","id":3,"ok":false,"op":"add"})",
        R"({"t":0,"event":"window","title":"in order","op":"hide"})",
        "{\"t\":0,\"event\":\"driver\",\"ok\":true,\"op\":\"activate\",\"key\":\"" + name + "\"}",
        R"({"t":0,"event":"dialog","op":"end","title":"after the clear","modal":true})",
    };
    EXPECT_EQ(told, lines);
    EXPECT_EQ(before, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + lines[4] + "\n")
        << "kept as told";
    EXPECT_EQ(trace.ToJsonLines(), lines.back() + "\n") << "the clear left only the last";
    const auto kept = trace.Events();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Text("title"), "after the clear");
    EXPECT_EQ(kept[0].Number("modal"), 1);
}

// A long trace keeps every event and every field as recorded, however its storage grows, and
// again after a clear: events of four fields and of one fill it unevenly.
TEST(TraceKeeping, ALongTraceKeepsEveryEventAsRecorded) {
    ce::DeviceClock clock(ce::ClockMode::Virtual);
    ce::Trace trace(clock);
    std::string told;
    trace.SetListener([&](const ce::TraceEvent& e) { told += e.ToJson() + "\n"; });
    for (int round = 0; round < 2; ++round) {
        told.clear();
        trace.Clear();
        int lastMove = 0;
        for (int i = 0; i < 2500 + round * 700; ++i) {
            if (i % 3 == 0) {
                trace.Record("beep", {{"type", i}});
            } else {
                trace.Record("mouse_event", {{"flags", 1}, {"dx", i}, {"dy", -i}, {"data", round}});
                lastMove = i;
            }
        }
        EXPECT_EQ(trace.Count(), static_cast<size_t>(2500 + round * 700));
        EXPECT_EQ(trace.ToJsonLines(), told) << "round " << round;
        const auto kept = trace.EventsNamed("mouse_event");
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back().Number("dx"), lastMove);
        EXPECT_EQ(kept.back().Number("dy"), -lastMove);
    }
}

}  // namespace
