// Steps and checks on the registry and the object store. They work on the device's own hive
// and store once it runs, and on the folder's before the boot.
#pragma once

#include <string>

#include "tools/handheld/scenario.h"

namespace ce::probe {
class Storage;
}

namespace handheld {

// reg import / set / delete, file put / write / remove: "" when done, else why not.
std::string Apply(const step::RegImport& s, ce::probe::Storage& storage);
std::string Apply(const step::RegSet& s, ce::probe::Storage& storage);
std::string Apply(const step::RegDelete& s, ce::probe::Storage& storage);
std::string Apply(const step::FilePut& s, ce::probe::Storage& storage);
std::string Apply(const step::FileRemove& s, ce::probe::Storage& storage);
// expect file / expect registry: "" when it holds, else what was found.
std::string Check(const step::ExpectRegistry& e, ce::probe::Storage& storage);
std::string Check(const step::ExpectFile& e, ce::probe::Storage& storage);

// A device file's text in UTF-8: UTF-16LE (with or without its byte-order mark) is converted,
// anything else taken as it is.
std::string FileText(const std::string& bytes);

}  // namespace handheld
