// The runner's --help text.
#pragma once

namespace handheld {

const char* HelpText();

}  // namespace handheld
