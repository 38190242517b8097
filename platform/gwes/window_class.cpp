/*
 * Keeps window classes in two maps that share each record, one keyed by process and folded name,
 * the other by atom. Registering fills both and removal clears both, so a class is reachable by
 * either route or by neither. Lookups take a string or an atom through the same pointer argument.
 * Failures come back as error codes, not through the thread's last error.
 */
#include "platform/gwes/window_class.h"

#include <algorithm>
#include <cstddef>

#include "platform/crt/fold_case.h"

namespace ce {

namespace {

constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorClassAlreadyExists = 1410;
constexpr uint32_t kErrorClassDoesNotExist = 1411;
constexpr uint32_t kErrorClassHasWindows = 1412;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr size_t kAtomCount = 0x10000 - 0xC000;

// Stays inside the atom range by wrapping: 0xFFFF is followed by 0xC000.
ATOM NextAtom(ATOM atom) {
    return atom == 0xFFFF ? ATOM(0xC000) : ATOM(atom + 1);
}

bool IsAtom(const WCHAR* name) {
    return IS_INTRESOURCE(name);
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b) {
    return EqualsNoCase(a, b);
}

std::u16string CopyString(const WCHAR* text) {
    return text ? std::u16string(text) : std::u16string();
}

std::shared_ptr<WindowClass> ClassTable::Register(const WNDCLASSW& info, uint32_t process, uint32_t* error) {
    if (!info.lpszClassName || IsAtom(info.lpszClassName) || !*info.lpszClassName || !info.lpfnWndProc ||
        info.cbClsExtra < 0 || info.cbWndExtra < 0 || info.cbWndExtra > 4096) {
        *error = kErrorInvalidParameter;
        return nullptr;
    }
    std::u16string name(info.lpszClassName);
    Key key{process, FoldCase(name)};
    if (byName_.count(key)) {
        *error = kErrorClassAlreadyExists;
        return nullptr;
    }
    // Must come before the search below: with all 0x4000 atoms live, that loop would never end.
    if (byAtom_.size() >= kAtomCount) {
        *error = kErrorNotEnoughMemory;
        return nullptr;
    }
    while (byAtom_.count(nextAtom_)) nextAtom_ = NextAtom(nextAtom_);
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::move(name);
    cls->process = process;
    cls->atom = nextAtom_;
    nextAtom_ = NextAtom(nextAtom_);
    cls->info = info;
    // The caller's string may not outlive the call, so the record points at its own copy. Copying
    // a WindowClass would leave this pointer aimed at the old one.
    cls->info.lpszClassName = cls->name.c_str();
    if (info.lpszMenuName && !IsAtom(info.lpszMenuName)) {
        cls->menuName = info.lpszMenuName;
        cls->info.lpszMenuName = cls->menuName.c_str();
    }
    byName_.emplace(std::move(key), cls);
    byAtom_.emplace(cls->atom, cls);
    return cls;
}

std::shared_ptr<WindowClass> ClassTable::FindIn(const WCHAR* name, uint32_t process) const {
    if (IsAtom(name)) {
        auto it = byAtom_.find(static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)));
        // Atoms are shared by all processes in one map, so the owner is checked as well.
        return it != byAtom_.end() && it->second->process == process ? it->second : nullptr;
    }
    auto it = byName_.find(Key{process, FoldCase(name)});
    return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<WindowClass> ClassTable::Find(const WCHAR* name, uint32_t process) const {
    if (!name) return nullptr;
    if (auto own = FindIn(name, process)) return own;
    return FindIn(name, 0);
}

void ClassTable::Erase(const std::shared_ptr<WindowClass>& cls) {
    byName_.erase(Key{cls->process, FoldCase(cls->name)});
    byAtom_.erase(cls->atom);
}

uint32_t ClassTable::Unregister(const WCHAR* name, uint32_t process) {
    // FindIn, not Find: a program cannot unregister a platform class by naming it.
    auto cls = name ? FindIn(name, process) : nullptr;
    if (!cls) return kErrorClassDoesNotExist;
    if (cls->liveWindows > 0) return kErrorClassHasWindows;
    Erase(cls);
    return 0;
}

void ClassTable::RemoveProcess(uint32_t process) {
    // Keys sort by process first, so one process's classes form a single run.
    for (auto it = byName_.lower_bound(Key{process, u""}); it != byName_.end() && it->first.first == process;) {
        // The atom is read first, since erasing the name entry may free the record.
        byAtom_.erase(it->second->atom);
        it = byName_.erase(it);
    }
}

}  // namespace ce
