/*
 * Writes trace events to a file, one JSON line each, and reads them back from any recorded place.
 * Append advances end_ under the mutex, and Scan takes a copy of it as the limit for its own
 * separate reading stream. Open must come first, since Append drops events while no file is open.
 */
#include "tools/handheld/trace_file.h"

#include <stdexcept>

namespace handheld {

std::string TraceFile::Open(const std::filesystem::path& file, bool lineByLine) {
    std::lock_guard lock(mutex_);
    path_ = file;
    lineByLine_ = lineByLine;
    // Binary mode keeps each newline one byte, which the offsets counted in Append and Scan rely
    // on.
    out_.open(file, std::ios::binary | std::ios::trunc);
    end_ = {};
    failed_ = !out_;
    return failed_ ? "cannot write " + file.string() : "";
}

void TraceFile::Append(const ce::TraceEvent& event) {
    std::string line = event.ToJson();
    line += '\n';
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) return;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (lineByLine_) out_.flush();
    // The failure is remembered here and reported by Close.
    if (!out_) failed_ = true;
    ++end_.index;
    end_.offset += line.size();
}

std::string TraceFile::Close() {
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) return "";
    out_.close();
    if (failed_ || !out_) return "cannot write " + path_.string();
    return "";
}

TracePlace TraceFile::End() const {
    std::lock_guard lock(mutex_);
    return end_;
}

void TraceFile::Scan(TracePlace from, const Visit& visit) const {
    TracePlace end;
    {
        std::lock_guard lock(mutex_);
        // Buffered lines must reach the file before the second stream reads them. The lock ends
        // with this block, so visit runs without it.
        if (out_.is_open()) out_.flush();
        end = end_;
    }
    if (from.index >= end.index) return;
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from.offset));
    if (!in) throw std::runtime_error("cannot read back " + path_.string());
    std::string line;
    TracePlace place = from;
    // Only the lines written by now: a line being written meanwhile is not read half.
    while (place.index < end.index && std::getline(in, line)) {
        auto event = ce::TraceEvent::FromJson(line);
        if (!event) throw std::runtime_error("cannot read back " + path_.string() + ": " + line);
        if (!visit(place, *event, line)) return;
        ++place.index;
        place.offset += line.size() + 1;
    }
}

}  // namespace handheld
