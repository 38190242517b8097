// The run's output folder: trace.jsonl, the screenshots and a copy of the program's log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace handheld {

// Creates the folder and removes what an earlier run wrote there (trace.jsonl, tarnbit.txt,
// *.png); "" when done.
std::string PrepareOutput(const std::filesystem::path& out);
// Writes the device's "\tarnbit.txt", when it had one (the trace is written as it grows).
std::string WriteOutput(const std::filesystem::path& out, const std::optional<std::string>& log);

}  // namespace handheld
