// Expectations over what the device did and shows: the trace, its windows, its processes.
// Each returns "" when it holds, else a line saying what was found instead.
#pragma once

#include <windows.h>

#include <optional>

#include <string>
#include <vector>

#include "platform/probe/trace.h"
#include "tools/handheld/runner.h"
#include "tools/handheld/scenario.h"

namespace handheld {

// expect event (in order: after the event the previous one matched, which it moves past),
// expect no event and expect event ... count N (over the whole trace; the cursor stays).
std::string Check(const step::ExpectEvent& e, const TraceFile& trace, TraceCursor& cursor);
std::string Check(const step::ExpectNoEvent& e, const TraceFile& trace, const TraceCursor& cursor);
std::string Check(const step::ExpectEventCount& e, const TraceFile& trace, const TraceCursor& cursor);
std::string Check(const step::ExpectWindow& e);
// The centre of the frontmost visible window so named, for a tap; nullopt with `why`.
std::optional<POINT> WindowCentre(const WindowSelector& selector, std::string* why);
std::string Check(const step::ExpectProcess& e);

// Whether one event has the name and fields asked for (time aside).
bool Matches(const ce::TraceEvent& event, const std::string& name, const std::vector<FieldMatch>& fields);

}  // namespace handheld
