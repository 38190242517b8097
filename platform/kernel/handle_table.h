// The device-wide table of handles: 32-bit values that name kernel objects, windows,
// GDI objects and open registry keys.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kernel/light_mutex.h"
#include "platform/kernel/object_pool.h"

namespace ce {

// The type of the object behind a handle, for the kinds looked up on every drawing call:
// checking it replaces a cast. Every other object is Other and found by casting.
enum class HandleKind : uint8_t { Other, DeviceContext, Bitmap, Brush, Pen, Font };

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual const char* Kind() const = 0;
    virtual HandleKind Tag() const { return HandleKind::Other; }
};

// A class whose objects all carry its own tag (its subclasses report it too), declared by
// `static constexpr HandleKind kHandleKind` and `using HandleKindOwner = <the class>`.
template <class T>
concept TaggedObject = requires {
    { T::kHandleKind } -> std::convertible_to<HandleKind>;
    typename T::HandleKindOwner;
} && std::is_same_v<typename T::HandleKindOwner, T>;

class HandleTable {
public:
    HandleTable() : HandleTable(0x1000) {}
    // Values start at `firstValue` (a multiple of four), so a test can watch them come round.
    explicit HandleTable(uint32_t firstValue);
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Handle values are multiples of four, so the low bits stay free for flags
    // (a window handle with its lowest bit set means "with its owned windows"). Values are
    // handed out in order and never again, so a stale handle finds nothing.
    // A tagged class's tag is known here, so only other objects are asked for theirs.
    template <class T>
    uint32_t Insert(std::shared_ptr<T> object, uint32_t ownerProcess = 0) {
        HandleKind kind = HandleKind::Other;
        if constexpr (TaggedObject<T>)
            kind = T::kHandleKind;
        else if (object)
            kind = object->Tag();
        return Place(std::move(object), kind, ownerProcess);
    }

    struct Found {
        std::shared_ptr<KernelObject> object;
        HandleKind kind = HandleKind::Other;
        explicit operator bool() const { return object != nullptr; }
    };
    // Inline, with Get: a drawing call looks up one or two handles and does little else.
    [[gnu::always_inline]] Found Find(uint32_t value) const {
        std::lock_guard lock(mutex_);
        size_t at = Locate(value);
        if (at == kNone) return {};
        return Found{slots_[at].object, slots_[at].kind};
    }
    std::shared_ptr<KernelObject> Lookup(uint32_t value) const { return Find(value).object; }
    // A tagged kind is checked and copied out in one look, without a cast.
    template <class T>
    [[gnu::always_inline]] std::shared_ptr<T> Get(uint32_t value) const {
        if constexpr (TaggedObject<T>) {
            std::lock_guard lock(mutex_);
            size_t at = Locate(value);
            if (at == kNone || slots_[at].kind != T::kHandleKind) return nullptr;
            return std::static_pointer_cast<T>(slots_[at].object);
        } else {
            return As<T>(Find(value));
        }
    }
    // Borrowed lookups hand out the object without touching its count. That is sound because
    // one device thread runs at a time and keeps the processor until it waits, no drawing call
    // waits between its lookup and its last use, and only device threads close drawing objects
    // (host threads only count handles or insert and close objects of their own).
    struct Borrowed {
        KernelObject* object = nullptr;
        HandleKind kind = HandleKind::Other;
        explicit operator bool() const { return object != nullptr; }
    };
    [[gnu::always_inline]] Borrowed BorrowEntry(uint32_t value) const {
        std::lock_guard lock(mutex_);
        size_t at = Locate(value);
        if (at == kNone) return {};
        return Borrowed{slots_[at].object.get(), slots_[at].kind};
    }
    // A tagged kind, checked in the same look; null for a handle of any other kind.
    template <TaggedObject T>
    [[gnu::always_inline]] T* Borrow(uint32_t value) const {
        std::lock_guard lock(mutex_);
        size_t at = Locate(value);
        if (at == kNone || slots_[at].kind != T::kHandleKind) return nullptr;
        return static_cast<T*>(slots_[at].object.get());
    }
    // Two entries in one look, as SelectObject wants them: `lent`'s object of a tagged kind
    // (null when it is not one) and `other`'s entry, whose object is also shared into `kept`
    // when `keep(object, kind)` says the caller holds it past the call. `keep` runs under the
    // table's lock and must not call back into it.
    template <TaggedObject T, class Keep>
    T* BorrowWith(uint32_t lent, uint32_t other, Borrowed& entry, std::shared_ptr<KernelObject>& kept,
                  Keep keep) const {
        std::lock_guard lock(mutex_);
        size_t at = Locate(lent);
        if (at == kNone || slots_[at].kind != T::kHandleKind) return nullptr;
        size_t second = Locate(other);
        if (second != kNone) {
            const Slot& slot = slots_[second];
            entry = Borrowed{slot.object.get(), slot.kind};
            if (entry && keep(*entry.object, entry.kind)) kept = slot.object;
        }
        return static_cast<T*>(slots_[at].object.get());
    }
    // Two entries in one look, as a copy between contexts wants them: `lent`'s object of a
    // tagged kind (null when it is not one, `entry` then left empty) and `other`'s entry.
    template <TaggedObject T>
    [[gnu::always_inline]] T* BorrowTwo(uint32_t lent, uint32_t other, Borrowed& entry) const {
        std::shared_ptr<KernelObject> none;
        return BorrowWith<T>(lent, other, entry, none, [](const KernelObject&, HandleKind) { return false; });
    }
    template <class T>
    static std::shared_ptr<T> As(Found found) {
        if constexpr (TaggedObject<T>) {
            if (found.kind != T::kHandleKind) return nullptr;
            return std::static_pointer_cast<T>(std::move(found.object));
        } else {
            return std::dynamic_pointer_cast<T>(std::move(found.object));
        }
    }

    // A new object in recycled storage, for objects made and deleted all the time.
    template <class T, class... Args>
    std::shared_ptr<T> Make(Args&&... args) {
        return std::allocate_shared<T>(PoolAllocator<T>(pool_), std::forward<Args>(args)...);
    }

    bool Close(uint32_t value);
    // Closes the entry only when `accept(object, kind)` agrees, in one look at the table;
    // `accept` runs under the table's lock and must not call back into it.
    template <class Accept>
    bool CloseIf(uint32_t value, Accept accept) {
        std::shared_ptr<KernelObject> released;  // destroyed outside the lock
        std::lock_guard lock(mutex_);
        size_t at = Locate(value);
        if (at == kNone || !slots_[at].object) return false;
        if (!accept(*slots_[at].object, slots_[at].kind)) return false;
        Erase(at, released);
        return true;
    }
    // Closes every handle a process still holds when it exits.
    void CloseOwnedBy(uint32_t process);
    size_t Count() const;
    // Entries whose object is of one kind ("registry key", "thread", ...).
    size_t CountOfKind(std::string_view kind) const;
    // Entries a process owns whose kind is one of `kinds`.
    size_t CountOwnedBy(uint32_t process, std::initializer_list<std::string_view> kinds) const;

private:
    // Open addressing over a power-of-two array, at most a quarter full (probes stay short);
    // 0 marks a free slot.
    struct Slot {
        uint32_t value = 0;
        uint32_t owner = 0;
        HandleKind kind = HandleKind::Other;
        std::shared_ptr<KernelObject> object;
    };
    size_t Home(uint32_t value) const { return ((value >> 2) * 0x9E3779B1u) >> shift_; }
    size_t Next(size_t at) const { return (at + 1) & mask_; }
    static constexpr size_t kNone = SIZE_MAX;
    // The slot holding `value`, or kNone when none does.
    size_t Locate(uint32_t value) const {
        if (value == 0) return kNone;
        for (size_t at = Home(value);; at = Next(at)) {
            const Slot& slot = slots_[at];
            if (slot.value == value) return at;
            if (slot.value == 0) return kNone;
        }
    }
    // Empties a slot, its object going to `released` (empty before), and moves later entries of
    // its run back, so no probe ever stops short; the last slot of a run needs no shift.
    void Erase(size_t at, std::shared_ptr<KernelObject>& released) {
        released.swap(slots_[at].object);
        slots_[at].value = 0;  // the rest of a free slot is never read
        --count_;
        if (slots_[Next(at)].value) [[unlikely]]
            ShiftBack(at);
    }
    void ShiftBack(size_t gap);
    // Inline, as every object made on a drawing call lands here.
    uint32_t Place(std::shared_ptr<KernelObject>&& object, HandleKind kind, uint32_t ownerProcess) {
        std::lock_guard lock(mutex_);
        if (count_ >= limit_) [[unlikely]]
            Grow();
        // After four billion handles the values come round: skip any still open. Without
        // tombstones a value is absent when its probe meets a free slot first, and that slot is its place.
        for (;;) {
            uint32_t value = next_;
            next_ += 4;
            if (value == 0) [[unlikely]]
                continue;
            size_t at = Home(value);
            while (slots_[at].value && slots_[at].value != value) at = Next(at);
            if (slots_[at].value) [[unlikely]]
                continue;
            Slot& slot = slots_[at];
            slot.value = value;
            slot.owner = ownerProcess;
            slot.kind = kind;
            slot.object.swap(object);  // a free slot's object is always empty
            ++count_;
            return value;
        }
    }
    void Grow();

    mutable LightMutex mutex_;
    std::vector<Slot> slots_;
    unsigned shift_ = 0;  // 32 less the table's size in bits
    size_t mask_ = 0;     // the table's size less one
    size_t count_ = 0;
    size_t limit_ = 0;    // the entries the table holds before it grows: a quarter of its slots
    uint32_t next_ = 0x1000;
    std::shared_ptr<ObjectPool> pool_;
};

}  // namespace ce
