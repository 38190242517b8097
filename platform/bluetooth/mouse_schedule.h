// The mouse's timetable: reports waiting for their device time, in time order and, at
// equal times, in the order they were scheduled. Its owner guards it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/bluetooth/mouse_report.h"

namespace ce {

class MouseSchedule {
public:
    void Add(uint64_t time, const WireReport& report) { entries_.emplace(time, report); }
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    uint64_t NextTime() const { return entries_.begin()->first; }  // only when not empty
    void Clear() { entries_.clear(); }

    // Removes every report due at `now` or earlier and puts them, in order, in `due` (whose
    // storage is reused).
    void TakeDue(uint64_t now, std::vector<WireReport>* due) {
        due->clear();
        auto end = entries_.upper_bound(now);
        for (auto it = entries_.begin(); it != end; ++it) due->push_back(it->second);
        entries_.erase(entries_.begin(), end);
    }

private:
    std::multimap<uint64_t, WireReport> entries_;  // equal keys keep insertion order
};

}  // namespace ce
