// The device-wide table of handles: 32-bit values that name kernel objects, windows,
// GDI objects and open registry keys.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace ce {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual const char* Kind() const = 0;
};

class HandleTable {
public:
    // Handle values are multiples of four, so the low bits stay free for flags
    // (a window handle with its lowest bit set means "with its owned windows").
    uint32_t Insert(std::shared_ptr<KernelObject> object, uint32_t ownerProcess = 0);
    std::shared_ptr<KernelObject> Lookup(uint32_t value) const;
    template <class T>
    std::shared_ptr<T> Get(uint32_t value) const {
        return std::dynamic_pointer_cast<T>(Lookup(value));
    }
    bool Close(uint32_t value);
    // Closes every handle a process still holds when it exits.
    void CloseOwnedBy(uint32_t process);
    size_t Count() const;
    // Entries whose object is of one kind ("registry key", "thread", ...).
    size_t CountOfKind(std::string_view kind) const;
    // Entries a process owns whose kind is one of `kinds`.
    size_t CountOwnedBy(uint32_t process, std::initializer_list<std::string_view> kinds) const;

private:
    struct Entry {
        std::shared_ptr<KernelObject> object;
        uint32_t owner = 0;
    };
    mutable std::mutex mutex_;
    std::map<uint32_t, Entry> entries_;
    uint32_t next_ = 0x1000;
};

}  // namespace ce
