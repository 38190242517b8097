// The run's trace as it grows: each event goes to trace.jsonl as the device records it, and
// the expectations read it back from there, so a run of any length holds no trace in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/probe/trace.h"

namespace handheld {

// A place in the trace: the index of an event and where its line starts.
struct TracePlace {
    size_t index = 0;
    uint64_t offset = 0;
};

class TraceFile {
public:
    // Creates (or empties) the file; "" when done. `lineByLine`: every line reaches the file
    // as it is appended, so that whoever watches a run on real time can read it meanwhile.
    std::string Open(const std::filesystem::path& file, bool lineByLine = false);
    // One event, as a line (the trace's listener calls this).
    void Append(const ce::TraceEvent& event);
    // Flushes and closes the file; "" when every line was written.
    std::string Close();

    // Each event from `from` on, in order, with its place and its line, until `visit` says
    // stop (false). Throws std::runtime_error when the file cannot be read back.
    using Visit = std::function<bool(const TracePlace& place, const ce::TraceEvent& event, std::string_view line)>;
    void Scan(TracePlace from, const Visit& visit) const;
    // The place after the last event written.
    TracePlace End() const;

private:
    mutable std::mutex mutex_;
    std::filesystem::path path_;
    mutable std::ofstream out_;
    TracePlace end_;
    bool lineByLine_ = false;
    bool failed_ = false;
};

}  // namespace handheld
