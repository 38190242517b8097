// The device's directory of named kernel objects (events, mutexes): one namespace for every
// process, an entry living as long as some handle holds its object.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/handle_table.h"

namespace ce {

class ObjectNames {
public:
    // The live object of that name, or `made()` entered under it. `existed` tells which.
    template <class Make>
    std::shared_ptr<KernelObject> FindOrAdd(const std::u16string& name, Make made, bool* existed) {
        std::lock_guard lock(mutex_);
        auto it = names_.find(name);
        if (it != names_.end())
            if (auto live = it->second.lock()) {
                *existed = true;
                return live;
            }
        *existed = false;
        std::shared_ptr<KernelObject> object = made();
        names_[name] = object;
        return object;
    }

private:
    std::mutex mutex_;
    std::map<std::u16string, std::weak_ptr<KernelObject>> names_;
};

}  // namespace ce
