// File associations as the device keeps them in HKEY_CLASSES_ROOT: ".html" names a class
// ("htmlfile"), whose "Shell\<verb>\Command" default value is the command line that opens it.
#pragma once

#include <string>

#include "ce/base.h"

namespace ce {

struct ShellCommand {
    std::u16string program;    // device path of the program, without quotes
    std::u16string arguments;  // the rest of the command line, placeholders filled in
};

// The command of `verb` for a class: `classOrExtension` is an extension (".html") or a class
// name ("htmlfile"). ERROR_SUCCESS, or ERROR_NO_ASSOCIATION when the registry has none.
DWORD FindAssociation(const std::u16string& classOrExtension, const std::u16string& verb,
                      std::u16string* command);

// Splits a command line into its program (quoted or up to the first space) and arguments,
// replacing %1 and %L with `file` and %* with `parameters`.
ShellCommand ExpandCommand(const std::u16string& command, const std::u16string& file,
                           const std::u16string& parameters);

}  // namespace ce
