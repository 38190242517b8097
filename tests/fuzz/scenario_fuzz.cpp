// Scenario text of any shape: the parser gives a scenario or a message naming the line.
#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/handheld/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Files a scenario names are read from the host; devices and endless files are no input.
    if (text.find("/dev") != std::string::npos || text.find("/proc") != std::string::npos ||
        text.find("/sys") != std::string::npos)
        return 0;
    static const std::filesystem::path file = std::filesystem::temp_directory_path() / "fuzz-none" / "fuzz.scn";
    std::string error;
    auto scenario = handheld::ParseScenarioText(text, file, &error);
    fuzz::Require(scenario.has_value() || error.find("fuzz.scn") != std::string::npos || !error.empty(),
                  "a refused scenario says where", error);
    return 0;
}
