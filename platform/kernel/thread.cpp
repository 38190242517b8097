#include "platform/kernel/thread.h"

#include "platform/kernel/process.h"

namespace ce {

namespace {
// The platform library is loaded with the program, never opened later, so its thread slot
// sits in the startup block and is read without a call.
[[gnu::tls_model("initial-exec")]] thread_local Thread* tCurrent = nullptr;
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
