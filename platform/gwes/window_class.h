// Window classes. A class belongs to the process that registered it, so two programs may
// register the same class name and get two classes; the platform's own classes (process 0)
// are seen by every process after its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ce/user.h"

namespace ce {

struct WindowClass {
    std::u16string name;
    std::u16string menuName;  // empty when the menu is given by number or not at all
    uint32_t process = 0;     // 0 for the platform's classes
    ATOM atom = 0;
    WNDCLASSW info{};  // lpszClassName and lpszMenuName point into this record's strings
    int liveWindows = 0;
};

// Guarded by the kernel lock. A program may register a class per use and never unregister
// it, so classes are found by name and by atom without a walk over all of them; the atoms
// (0xC000 to 0xFFFF) are handed out again once every one has been used, skipping live ones.
class ClassTable {
public:
    // Null with ERROR_CLASS_ALREADY_EXISTS, ERROR_INVALID_PARAMETER or, when every atom is
    // taken, ERROR_NOT_ENOUGH_MEMORY in `error`.
    std::shared_ptr<WindowClass> Register(const WNDCLASSW& info, uint32_t process, uint32_t* error);
    // The class `name` (or an atom given as MAKEINTATOM) as `process` sees it.
    std::shared_ptr<WindowClass> Find(const WCHAR* name, uint32_t process) const;
    // ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of it live.
    uint32_t Unregister(const WCHAR* name, uint32_t process);
    void RemoveProcess(uint32_t process);
    size_t Count() const { return byAtom_.size(); }

private:
    using Key = std::pair<uint32_t, std::u16string>;  // the process, the folded name
    std::shared_ptr<WindowClass> FindIn(const WCHAR* name, uint32_t process) const;
    void Erase(const std::shared_ptr<WindowClass>& cls);

    std::map<Key, std::shared_ptr<WindowClass>> byName_;
    std::map<ATOM, std::shared_ptr<WindowClass>> byAtom_;
    ATOM nextAtom_ = 0xC000;
};

// Case-insensitive equality of class and window names (ASCII letters fold, as the shell does).
bool SameName(std::u16string_view a, std::u16string_view b);
std::u16string CopyString(const WCHAR* text);

}  // namespace ce
