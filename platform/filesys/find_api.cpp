// FindFirstFileW, FindNextFileW and FindClose: the entries of one folder whose names match
// a pattern with * and ?, without regard to case, in a stable order.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "ce/crt.h"
#include "ce/files.h"
#include "platform/filesys/device_path.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

namespace ce {

namespace {

// The entries matched when the search began; later changes to the folder are not seen.
class FindObject : public KernelObject {
public:
    explicit FindObject(std::vector<StoreEntry> entries) : entries_(std::move(entries)) {}
    const char* Kind() const override { return "find"; }

    // Hands out each entry once, then null on every later call. The pointer stays valid without
    // the lock because entries_ is const and lives as long as the object, so the mutex guards just
    // next_.
    const StoreEntry* Next() {
        std::lock_guard lock(mutex_);
        return next_ < entries_.size() ? &entries_[next_++] : nullptr;
    }

private:
    std::mutex mutex_;
    const std::vector<StoreEntry> entries_;
    size_t next_ = 0;
};

// * matches any run of characters, ? exactly one.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || ::towlower(pattern[p]) == ::towlower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// "*.*" matches every name, and "name.*" a name without an extension too, as on the device.
bool PatternMatches(std::u16string_view pattern, std::u16string_view name) {
    if (Matches(pattern, name)) return true;
    // "README" against "*.*" fails the plain match for want of a dot, so the ".*" is cut off and
    // "*" is tried instead. Names that contain a dot do not get this second chance.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
        name.find(u'.') == std::u16string_view::npos)
        return Matches(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

void Fill(const StoreEntry& entry, WIN32_FIND_DATAW* data) {
    // Clearing the structure also terminates cFileName, as at most MAX_PATH - 1 units are copied
    // into it below.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.creation;
    data->ftLastAccessTime = entry.lastAccess;
    data->ftLastWriteTime = entry.lastWrite;
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size);
    data->dwOID = entry.oid;
    const size_t n = std::min(entry.name.size(), static_cast<size_t>(MAX_PATH - 1));
    std::copy_n(entry.name.data(), n, data->cFileName);
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

}  // namespace ce

// Splits the path at its last separator, lists the folder, keeps the matching names and sorts
// them. The first result is returned at once and the rest wait in a FindObject behind the handle.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    if (!fileName || !findData) return ce::Fail(ERROR_INVALID_PARAMETER);
    const std::u16string_view path(fileName);
    if (path.size() >= MAX_PATH) return ce::Fail(ERROR_FILENAME_EXCED_RANGE);
    const size_t slash = path.find_last_of(u"\\/");
    // The separator stays with the folder, so "\*.txt" lists "\" rather than an empty path, which
    // would be refused. A bare pattern searches the root.
    const std::u16string_view folder = slash == std::u16string_view::npos ? u"\\" : path.substr(0, slash + 1);
    const std::u16string_view pattern = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    // Reached by an empty path and by one ending in a separator, before the folder is looked up.
    if (pattern.empty()) return ce::Fail(ERROR_FILE_NOT_FOUND);
    if (DWORD error = ce::CheckPathName(pattern, /*allowWildcards=*/true)) return ce::Fail(error);

    ce::Device& device = ce::Device::Current();
    std::vector<ce::StoreEntry> entries;
    if (DWORD error = device.Store().List(folder, &entries)) return ce::Fail(error);
    std::erase_if(entries, [&](const ce::StoreEntry& e) { return !ce::PatternMatches(pattern, e.name); });
    // No match is a failure with no handle to close. It also guarantees that the first Next()
    // below is not null.
    if (entries.empty()) return ce::Fail(ERROR_FILE_NOT_FOUND);
    std::sort(entries.begin(), entries.end(), [](const ce::StoreEntry& a, const ce::StoreEntry& b) {
        return ce::PathNameLess(a.name, b.name);
    });

    auto find = std::make_shared<ce::FindObject>(std::move(entries));
    ce::Fill(*find->Next(), findData);
    SetLastError(ERROR_SUCCESS);
    return HANDLE(device.Handles().Insert(std::move(find), ce::CurrentProcessId()));
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
    auto find = ce::Device::Current().Handles().Get<ce::FindObject>(findFile.value);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Checked before Next() so that a bad call does not use up an entry.
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ce::StoreEntry* entry = find->Next();
    if (!entry) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ce::Fill(*entry, findData);
    return TRUE;
}

BOOL FindClose(HANDLE findFile) {
    ce::Device& device = ce::Device::Current();
    // The type is checked before closing, so passing a file's handle here fails and leaves that
    // file open.
    if (!device.Handles().Get<ce::FindObject>(findFile.value) || !device.Handles().Close(findFile.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
