// A line of trace.jsonl as the runner reads it back: any text gives an event or none, and an
// event read is written back as exactly that line.
#include <string_view>

#include "platform/probe/trace.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto event = ce::TraceEvent::FromJson(line))
        fuzz::Require(event->ToJson() == line, "an event read back writes the same line", std::string(line));
    return 0;
}
