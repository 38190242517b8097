#include "platform/kernel/thread.h"

#include "platform/kernel/process.h"

namespace ce {

namespace {
thread_local Thread* tCurrent = nullptr;
}

Thread* CurrentThread() {
    return tCurrent;
}
void SetCurrentThread(Thread* thread) {
    tCurrent = thread;
}

std::u16string Process::ExeName() const {
    auto slash = exePath_.find_last_of(u"\\/");
    return slash == std::u16string::npos ? exePath_ : exePath_.substr(slash + 1);
}

}  // namespace ce
