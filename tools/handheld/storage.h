// Steps and checks on the registry and the object store. They work on the device's own hive
// and store once it runs, and on the folder's before the boot.
#pragma once

#include <string>

#include "tools/handheld/scenario.h"

namespace ce {
class Hive;
class ObjectStore;
}  // namespace ce

namespace handheld {

// reg import / set / delete, file put / write / remove: "" when done, else why not.
std::string ApplyStorageStep(const Step& step, ce::Hive& hive, ce::ObjectStore& store);
// expect file / expect registry: "" when it holds, else what was found.
std::string CheckStorage(const Step& step, ce::Hive& hive, ce::ObjectStore& store);

// A device file's text in UTF-8: UTF-16LE (with or without its byte-order mark) is converted,
// anything else taken as it is.
std::string FileText(const std::string& bytes);

}  // namespace handheld
