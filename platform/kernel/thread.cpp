/*
 * Holds each host thread's current device thread and cuts a process's path to its file name.
 */
#include "platform/kernel/thread.h"

#include "platform/kernel/process.h"

namespace ce {

[[gnu::tls_model("initial-exec")]] thread_local constinit Thread* tCurrentThread = nullptr;

void SetCurrentThread(Thread* thread) {
    tCurrentThread = thread;
}

std::u16string Process::ExeName() const {
    auto slash = exePath_.find_last_of(u"\\/");
    // Either separator counts: `\a/b.exe` gives `b.exe`; a trailing one gives an empty name.
    return slash == std::u16string::npos ? exePath_ : exePath_.substr(slash + 1);
}

}  // namespace ce
