// .reg text of any shape: the importer refuses it with a message or applies it whole, and what
// it built exports and imports back to the same tree.
#include <string>

#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ce::Hive hive{{}};
    ce::RegImportResult r = ce::ImportRegText(hive, text, "fuzz.reg");
    fuzz::Require(r.ok || !r.error.empty(), "a refused import says why");
    if (!r.ok) {
        fuzz::Require(r.keys == 0 && r.values == 0, "a refused import applies nothing");
        return 0;
    }
    ce::Hive copy{{}};
    for (const ce::RegRoot& root : ce::RegRoots()) {
        std::u16string name(root.name);
        std::string exported = ce::ExportRegText(hive, name);
        ce::RegImportResult again = ce::ImportRegText(copy, exported, "export.reg");
        fuzz::Require(again.ok, "an export imports", again.error + "\n" + exported);
        fuzz::Require(ce::ExportRegText(copy, name) == exported, "the import of an export exports the same",
                      exported);
        fuzz::Require(copy.Dump(name) == hive.Dump(name), "the import of an export is the same tree", exported);
    }
    return 0;
}
