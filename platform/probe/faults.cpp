/*
 * Keeps, per fault name, how many calls still pass and how many then fail, both maps guarded by
 * one mutex. armed_ tells whether any name is left in remaining_, which lets Hit answer without
 * the lock while nothing is armed, so code that changes remaining_ must update it too.
 */
#include "platform/probe/faults.h"

namespace ce {

void FaultPlan::FailNext(std::string_view name, int count) {
    std::lock_guard lock(mutex_);
    remaining_[std::string(name)] = count;
    // A skip left over from an earlier FailAfter would let calls through before the first failure.
    skipping_.erase(std::string(name));
    armed_ = true;
}

void FaultPlan::FailAfter(std::string_view name, int skip, int count) {
    std::lock_guard lock(mutex_);
    remaining_[std::string(name)] = count;
    if (skip > 0)
        skipping_[std::string(name)] = skip;
    else
        skipping_.erase(std::string(name));
    armed_ = true;
}

void FaultPlan::Clear(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = remaining_.find(name); it != remaining_.end()) remaining_.erase(it);
    if (auto it = skipping_.find(name); it != skipping_.end()) skipping_.erase(it);
    armed_ = !remaining_.empty();
}

void FaultPlan::ClearAll() {
    std::lock_guard lock(mutex_);
    remaining_.clear();
    skipping_.clear();
    armed_ = false;
}

bool FaultPlan::HitArmed(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = remaining_.find(name);
    if (it == remaining_.end()) return false;
    // With skip 2 and count 1, two calls pass here (2 to 1, then 1 to 0 and erased) and the third
    // fails below.
    if (auto skip = skipping_.find(name); skip != skipping_.end()) {
        if (--skip->second == 0) skipping_.erase(skip);
        return false;
    }
    if (it->second < 0) return true;
    if (--it->second == 0) remaining_.erase(it);
    armed_ = !remaining_.empty();
    return true;
}

}  // namespace ce
