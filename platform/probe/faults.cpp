#include "platform/probe/faults.h"

namespace ce {

void FaultPlan::FailNext(std::string_view name, int count) {
    std::lock_guard lock(mutex_);
    remaining_[std::string(name)] = count;
    armed_ = true;
}

void FaultPlan::Clear(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = remaining_.find(name); it != remaining_.end()) remaining_.erase(it);
    armed_ = !remaining_.empty();
}

void FaultPlan::ClearAll() {
    std::lock_guard lock(mutex_);
    remaining_.clear();
    armed_ = false;
}

bool FaultPlan::Hit(std::string_view name) {
    if (!armed_.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(mutex_);
    auto it = remaining_.find(name);
    if (it == remaining_.end()) return false;
    if (it->second < 0) return true;
    if (--it->second == 0) remaining_.erase(it);
    armed_ = !remaining_.empty();
    return true;
}

}  // namespace ce
