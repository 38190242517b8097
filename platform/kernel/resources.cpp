/*
 * Turns the .res blob linked into a module into a table of entries and finds them by type and name
 * or by data address. A lookup resolves the module, has ModuleResources parse its blob once, then
 * searches the table; ids from a caller pass through ResourceId::FromApi first, so that they
 * compare with the stored ones. Entries point into the blob instead of copying its data, so a
 * result is good no longer than the blob itself. The table stays as that one parse left it, while
 * handles and shared icons are filled in on demand, under separate mutexes.
 */
#include "platform/kernel/resources.h"

#include <cstdio>
#include <cstring>

#include "ce/base.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/loader.h"
#include "platform/kernel/thread.h"
#include "platform/probe/trace.h"

namespace ce {

namespace {

constexpr uint16_t kLanguageNeutral = 0;

// Folds ASCII and Latin-1 letters alone; other characters must match exactly. 0xE9 becomes 0xC9,
// but 0xF7 is the division sign and has no capital. 0xFF stays as it is, since its capital lies
// outside Latin-1.
char16_t Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);  // Latin-1 letters
    return c;
}

// Reads the .res little-endian, never past the end it was given.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Word(size_t at, uint16_t* out) const {
        // Compares what is left instead of computing at + 2, which could wrap for an offset near
        // the top of size_t.
        if (at > size_ || size_ - at < 2) return false;
        *out = static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
        return true;
    }
    bool Dword(size_t at, uint32_t* out) const {
        uint16_t lo = 0, hi = 0;
        if (!Word(at, &lo) || !Word(at + 2, &hi)) return false;
        *out = static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
        return true;
    }
    // A type or name field: 0xFFFF and an ordinal, or a terminated UTF-16 string.
    bool Id(size_t* at, size_t end, ResourceId* out) const {
        // `end` is the end of the header, tighter than the blob's, so an unterminated string
        // cannot run on into the entry's data. `*at` moves past the field only on success.
        uint16_t first = 0;
        if (*at + 2 > end || !Word(*at, &first)) return false;
        if (first == 0xFFFF) {
            uint16_t ordinal = 0;
            if (*at + 4 > end || !Word(*at + 2, &ordinal)) return false;
            *out = ResourceId::Ordinal(ordinal);
            *at += 4;
            return true;
        }
        std::u16string text;
        // Starts again at the first unit, which was read above only to rule out the ordinal mark.
        // A zero there gives an empty string and uses two bytes.
        for (size_t p = *at;; p += 2) {
            uint16_t c = 0;
            if (p + 2 > end || !Word(p, &c)) return false;
            if (c == 0) {
                *at = p + 2;
                break;
            }
            text.push_back(static_cast<char16_t>(c));
        }
        *out = ResourceId::String(std::move(text));
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Rounds up to a multiple of four: 33 becomes 36, and 36 stays 36.
size_t AlignUp(size_t v) {
    return (v + 3) & ~static_cast<size_t>(3);
}

std::string Hex(size_t v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%zx", v);
    return buffer;
}

}  // namespace

bool ResourceId::FromApi(const char16_t* value, ResourceId* out) {
    if (!value) return false;
    auto raw = reinterpret_cast<uintptr_t>(value);
    // An ordinal travels as a pointer value below 0x10000, so this test must come before anything
    // reads through `value`.
    if ((raw >> 16) == 0) {
        *out = Ordinal(static_cast<uint16_t>(raw));
        return true;
    }
    std::u16string text;
    for (const char16_t* p = value; *p; ++p) text.push_back(*p);
    // "#101" names the ordinal 101, as the resource functions of the device read it.
    if (text.size() > 1 && text[0] == u'#') {
        uint32_t n = 0;
        // At most five digits after the '#' keep n at 99999 or less, so it cannot overflow.
        // "#70000" passes this test but exceeds 0xFFFF and stays a string, as does "#12a".
        bool digits = text.size() <= 6;
        for (size_t i = 1; digits && i < text.size(); ++i) {
            digits = text[i] >= u'0' && text[i] <= u'9';
            n = n * 10 + (text[i] - u'0');
        }
        if (digits && n <= 0xFFFF) {
            *out = Ordinal(static_cast<uint16_t>(n));
            return true;
        }
    }
    *out = String(std::move(text));
    return true;
}

bool ResourceId::Matches(const ResourceId& other) const {
    // The kinds are kept apart: ordinal 101 does not match the string "101".
    if (isString != other.isString) return false;
    if (!isString) return ordinal == other.ordinal;
    if (text.size() != other.text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != Upper(other.text[i])) return false;
    return true;
}

// There is no offset table, so the strings before `index` have to be walked. The result points
// into `data` and has no terminator; the caller must go by `length`. The outputs are left alone
// when it returns false.
bool FindStringInBlock(const uint8_t* data, size_t size, unsigned index, const char16_t** text,
                       uint16_t* length) {
    if (!data || index > 15) return false;
    size_t at = 0;
    // With lengths 0, 3, ... string 1 has its length at byte 2 and its text at byte 4, and string
    // 2 starts at byte 10. An empty string still takes its two length bytes and is found with
    // length 0.
    for (unsigned i = 0; i < 16; ++i) {
        if (size - at < 2) return false;
        uint16_t n = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        // `at` never passes `size`, here or after the step below, so the subtraction cannot wrap.
        if (size - at < n * size_t{2}) return false;
        if (i == index) {
            *text = reinterpret_cast<const char16_t*>(data + at);
            *length = n;
            return true;
        }
        at += n * size_t{2};
    }
    return false;
}

bool ResourceTable::Parse(const uint8_t* blob, size_t size, std::string* error) {
    entries_.clear();
    // Entries collect here and reach entries_ only once the whole blob has parsed, so a fault
    // halfway leaves no partial table.
    std::vector<ResourceEntry> entries;
    Reader r(blob, size);
    size_t at = 0;
    int index = 0;
    auto fail = [&](const std::string& what) {
        *error = "entry " + std::to_string(index) + " at offset " + Hex(at) + ": " + what;
        return false;
    };
    // A 32-bit .res opens with an empty entry that marks its format (its fixed fields may vary).
    static constexpr uint8_t kMarker[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    // Only the first 16 of the 32 bytes are compared, which leaves the fixed fields free to vary.
    if (!blob || size < sizeof kMarker || std::memcmp(blob, kMarker, 16) != 0) {
        *error = "not a 32-bit .res: it does not open with the empty entry";
        return false;
    }
    at = sizeof kMarker;
    // The marker counts as entry 0 in error messages. `at` stays on the start of the current
    // header until its entry is done, so a message gives that header's offset.
    index = 1;
    while (at < size) {
        uint32_t dataSize = 0, headerSize = 0;
        if (!r.Dword(at, &dataSize) || !r.Dword(at + 4, &headerSize)) return fail("the header is cut off");
        // DataSize, HeaderSize, two ordinals and the 16 bytes of fixed fields at the least.
        if (headerSize < 32 || headerSize % 4 != 0)
            return fail("header size " + std::to_string(headerSize) + " is impossible");
        // The order matters: this check makes the subtraction in the next one valid. Neither adds
        // sizes taken from the file, so huge values cannot wrap past them.
        if (headerSize > size - at) return fail("the header runs past the end");
        if (dataSize > size - at - headerSize)
            return fail("the data (" + std::to_string(dataSize) + " bytes) runs past the end");
        size_t headerEnd = at + headerSize;
        size_t p = at + 8;
        ResourceEntry e;
        if (!r.Id(&p, headerEnd, &e.type)) return fail("the type is not terminated inside the header");
        if (!r.Id(&p, headerEnd, &e.name)) return fail("the name is not terminated inside the header");
        // Headers start on multiples of four, so aligning the blob offset also aligns within the
        // header. With an ordinal type and the name "AB", p goes from 8 to 12 to 18 bytes into the
        // header, is raised to 20, and the fixed fields end at 36.
        p = AlignUp(p);
        if (p + 16 > headerEnd) return fail("the fixed fields do not fit the header");
        // The check above guarantees these 16 bytes, so the results of the reads need no test.
        r.Dword(p, &e.dataVersion);
        r.Word(p + 4, &e.memoryFlags);
        r.Word(p + 6, &e.language);
        r.Dword(p + 8, &e.version);
        r.Dword(p + 12, &e.characteristics);
        e.data = blob + headerEnd;
        e.size = dataSize;
        entries.push_back(std::move(e));
        // The next header starts on a DWORD boundary; the last entry may end unpadded.
        at = AlignUp(headerEnd + dataSize);
        ++index;
    }
    entries_ = std::move(entries);
    return true;
}

// A match in another language does not end the search, because the neutral one may come later:
// with matches at 4 (language 0x409) and 7 (language 0) the result is 7. `error` is written only
// when nothing matches.
int ResourceTable::Find(const ResourceId& type, const ResourceId& name, uint32_t* error) const {
    int found = -1;
    bool typeSeen = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ResourceEntry& e = entries_[i];
        if (!e.type.Matches(type)) continue;
        typeSeen = true;
        if (!e.name.Matches(name)) continue;
        if (found < 0) found = static_cast<int>(i);
        if (e.language == kLanguageNeutral) return static_cast<int>(i);
    }
    if (found < 0 && error) *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return found;
}

const ResourceTable* ModuleResources::Table(const Module& module) {
    // Runs once per module even when threads race here, and the others wait for it. A refused or
    // absent blob is not tried again: valid_ stays false and later calls return null.
    std::call_once(parsed_, [&] {
        auto* bytes = static_cast<const uint8_t*>(module.Symbol("CeModuleResources"));
        auto* size = static_cast<const unsigned int*>(module.Symbol("CeModuleResourcesSize"));
        if (!bytes || !size) return;  // a module built without resources
        std::string error;
        valid_ = table_.Parse(bytes, *size, &error);
        if (!valid_)
            std::fprintf(stderr, "device: the resources of %s are refused: %s\n",
                         Utf16ToUtf8(module.devicePath).c_str(), error.c_str());
        // HandleOf reads handles_ under this mutex without passing through call_once, so filling
        // it needs the lock too.
        std::lock_guard lock(mutex_);
        handles_.assign(table_.Count(), 0);
    });
    return valid_ ? &table_ : nullptr;
}

uint32_t ModuleResources::HandleOf(const Module& module, size_t index, uint32_t ownerProcess) {
    std::lock_guard lock(mutex_);
    // Also the answer before Table has parsed the module, when handles_ is still empty.
    if (index >= handles_.size()) return 0;
    // Made under the lock, so two threads asking for one entry get the same handle. `ownerProcess`
    // counts only on the call that creates it.
    if (!handles_[index])
        handles_[index] = Device::Current().Handles().Insert(
            std::make_shared<ResourceHandle>(module.handle, index), ownerProcess);
    return handles_[index];
}

uint32_t ModuleResources::SharedIcon(size_t index, int size, const std::function<uint32_t()>& load) {
    std::lock_guard lock(iconsMutex_);
    // A new key starts at 0. The reference stays valid while `load` runs because std::map does not
    // move its elements.
    uint32_t& known = icons_[{index, size}];
    if (known && Device::Current().Handles().Lookup(known)) return known;
    // `load` runs with iconsMutex_ held, so it must not call SharedIcon on the same module. If it
    // returns 0, the next call loads again.
    known = load();
    return known;
}

ResourceBytes FindModuleResource(uint32_t moduleHandle, const char16_t* name, const char16_t* type,
                                 uint32_t* error) {
    Device& device = Device::Current();
    if (!moduleHandle)
        if (Thread* t = CurrentThread()) moduleHandle = t->Owner().mainModule;
    auto module = device.Processes().Modules().Find(moduleHandle);
    ResourceId typeId, nameId;
    if (!module) {
        // An unknown handle is the caller's mistake; a handle still 0 here means that no calling
        // thread supplied a program to search.
        if (error) *error = moduleHandle ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND;
        return {};
    }
    if (!ResourceId::FromApi(type, &typeId) || !ResourceId::FromApi(name, &nameId)) {
        if (error) *error = ERROR_INVALID_PARAMETER;
        return {};
    }
    const ResourceTable* table = module->resources.Table(*module);
    if (!table) {
        if (error) *error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return {};
    }
    // Find sets `error` itself, telling a missing type from a missing name.
    int index = table->Find(typeId, nameId, error);
    if (index < 0) return {};
    const ResourceEntry& e = table->At(static_cast<size_t>(index));
    return {e.data, e.size};
}

ResourceBytes ModuleResourceAt(uint32_t moduleHandle, const void* data) {
    Device& device = Device::Current();
    if (!moduleHandle)
        if (Thread* t = CurrentThread()) moduleHandle = t->Owner().mainModule;
    auto module = device.Processes().Modules().Find(moduleHandle);
    if (!module || !data) return {};
    const ResourceTable* table = module->resources.Table(*module);
    if (!table) return {};
    // Only the exact start of an entry's data matches, not an address inside it. Starts are
    // distinct even for empty entries, since a header of at least 32 bytes lies between one
    // entry's data and the next.
    for (size_t i = 0; i < table->Count(); ++i)
        if (table->At(i).data == data) return {table->At(i).data, table->At(i).size};
    return {};
}

}  // namespace ce
