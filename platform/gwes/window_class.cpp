#include "platform/gwes/window_class.h"

#include <algorithm>

#include "platform/crt/fold_case.h"

namespace ce {

namespace {

constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorClassAlreadyExists = 1410;
constexpr uint32_t kErrorClassDoesNotExist = 1411;
constexpr uint32_t kErrorClassHasWindows = 1412;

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
    for (auto& c : classes_)
        if (c->process == process && SameName(c->name, name)) {
            *error = kErrorClassAlreadyExists;
            return nullptr;
        }
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::move(name);
    cls->process = process;
    cls->atom = nextAtom_++;
    if (nextAtom_ == 0) nextAtom_ = 0xC000;
    cls->info = info;
    cls->info.lpszClassName = cls->name.c_str();
    if (info.lpszMenuName && !IsAtom(info.lpszMenuName)) {
        cls->menuName = info.lpszMenuName;
        cls->info.lpszMenuName = cls->menuName.c_str();
    }
    classes_.push_back(cls);
    return cls;
}

std::shared_ptr<WindowClass> ClassTable::Find(const WCHAR* name, uint32_t process) const {
    if (!name) return nullptr;
    auto matches = [&](const WindowClass& c) {
        if (IsAtom(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        return SameName(c.name, name);
    };
    for (auto& c : classes_)
        if (c->process == process && matches(*c)) return c;
    for (auto& c : classes_)
        if (c->process == 0 && matches(*c)) return c;
    return nullptr;
}

uint32_t ClassTable::Unregister(const WCHAR* name, uint32_t process) {
    auto it = std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) {
        if (c->process != process || !name) return false;
        return IsAtom(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                            : SameName(c->name, name);
    });
    if (it == classes_.end()) return kErrorClassDoesNotExist;
    if ((*it)->liveWindows > 0) return kErrorClassHasWindows;
    classes_.erase(it);
    return 0;
}

void ClassTable::RemoveProcess(uint32_t process) {
    classes_.erase(std::remove_if(classes_.begin(), classes_.end(),
                                  [&](const auto& c) { return c->process == process; }),
                   classes_.end());
}

}  // namespace ce
