/*
 * Implements an open file on top of a POSIX descriptor, and the table that decides which opens of
 * one host file may exist together. A lease granted by the table is handed to the file object and
 * removes its entry when destroyed, so sharing lasts as long as the open does. Reads and writes
 * use positioned host calls with a file pointer kept here under the file's own mutex, and host
 * failures leave as device error codes.
 */
#include "platform/filesys/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace ce {

namespace {

// GENERIC_ALL counts as reading and as writing, so an open with that bit alone passes CanRead and
// CanWrite and meets both share checks.
constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL;

// Seconds between 1601-01-01 (the device's epoch) and 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600;

}  // namespace

// The lease shares ownership of the table, so the table is still there when a file outlives the
// store that opened it.
ShareTable::Lease::~Lease() {
    table_->Release(id_, token_);
}

// The caller holds mutex_. The test runs both ways: the others must share what the newcomer wants,
// and the newcomer must share what they already have. With the file open for reading under
// FILE_SHARE_READ alone, a new open for writing fails the second test whatever it shares itself.
bool ShareTable::AdmitsLocked(FileId id, DWORD access, DWORD share) const {
    const bool reads = access & kReadAccess, writes = access & kWriteAccess;
    auto [first, last] = opens_.equal_range(id);
    for (auto it = first; it != last; ++it) {
        const Open& other = it->second.second;
        if (reads && !(other.share & FILE_SHARE_READ)) return false;
        if (writes && !(other.share & FILE_SHARE_WRITE)) return false;
        if ((other.access & kReadAccess) && !(share & FILE_SHARE_READ)) return false;
        if ((other.access & kWriteAccess) && !(share & FILE_SHARE_WRITE)) return false;
    }
    return true;
}

// The answer holds only until the lock is released; Acquire is the call that also keeps the place.
bool ShareTable::Admits(FileId id, DWORD access, DWORD share) const {
    std::lock_guard lock(mutex_);
    return AdmitsLocked(id, access, share);
}

// Check and insertion happen under one lock, so two conflicting opens cannot both get in.
std::unique_ptr<ShareTable::Lease> ShareTable::Acquire(FileId id, DWORD access, DWORD share) {
    std::lock_guard lock(mutex_);
    if (!AdmitsLocked(id, access, share)) return nullptr;
    // Several opens of a file may have equal access and sharing; the token tells Release which
    // entry belongs to this lease.
    const uint64_t token = next_++;
    opens_.emplace(id, std::make_pair(token, Open{access, share}));
    return std::make_unique<Lease>(shared_from_this(), id, token);
}

bool ShareTable::InUse(FileId id) const {
    std::lock_guard lock(mutex_);
    return opens_.count(id) != 0;
}

void ShareTable::Release(FileId id, uint64_t token) {
    std::lock_guard lock(mutex_);
    auto [first, last] = opens_.equal_range(id);
    for (auto it = first; it != last; ++it) {
        if (it->second.first == token) {
            // Erasing invalidates the iterator, so the loop must not go on after this.
            opens_.erase(it);
            return;
        }
    }
}

// Asks the descriptor and not a path, so a rename after the open cannot yield another file's id.
ShareTable::FileId FileIdOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

StoreFile::StoreFile(int fd, DWORD access, std::unique_ptr<ShareTable::Lease> lease,
                     std::u16string devicePath)
    : fd_(fd), access_(access), lease_(std::move(lease)), devicePath_(std::move(devicePath)) {}

// The body runs before the members are destroyed: the descriptor closes first, then the lease
// gives up its share entry.
StoreFile::~StoreFile() {
    ::close(fd_);
}

bool StoreFile::CanRead() const {
    return access_ & kReadAccess;
}
bool StoreFile::CanWrite() const {
    return access_ & kWriteAccess;
}

DWORD StoreFile::Read(void* buffer, DWORD size, DWORD* read) {
    *read = 0;
    if (!CanRead()) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(mutex_);
    auto* out = static_cast<char*>(buffer);
    // pread may deliver less than asked, hence the loop. The end of the file is a success with a
    // smaller count: asking for 100 bytes with 30 left gives 30. An error midway leaves the count
    // and the pointer at what was already transferred.
    while (*read < size) {
        const ssize_t n = ::pread(fd_, out + *read, size - *read, static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        if (n == 0) break;
        *read += static_cast<DWORD>(n);
        position_ += static_cast<uint64_t>(n);
    }
    return ERROR_SUCCESS;
}

DWORD StoreFile::Write(const void* buffer, DWORD size, DWORD* written) {
    *written = 0;
    if (!CanWrite()) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(mutex_);
    // The end is looked up anew for each appending write, so a pointer left by an earlier Seek has
    // no effect on where the bytes go.
    if (append_) {
        struct stat st {};
        if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
        position_ = static_cast<uint64_t>(st.st_size);
    }
    const auto* in = static_cast<const char*>(buffer);
    while (*written < size) {
        const ssize_t n = ::pwrite(fd_, in + *written, size - *written, static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        *written += static_cast<DWORD>(n);
        position_ += static_cast<uint64_t>(n);
    }
    return ERROR_SUCCESS;
}

DWORD StoreFile::Seek(int64_t distance, DWORD method, uint64_t* position) {
    std::lock_guard lock(mutex_);
    int64_t base;
    switch (method) {
        case FILE_BEGIN:
            base = 0;
            break;
        case FILE_CURRENT:
            base = static_cast<int64_t>(position_);
            break;
        case FILE_END: {
            struct stat st {};
            if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
            base = st.st_size;
            break;
        }
        default:
            return ERROR_INVALID_PARAMETER;
    }
    // A target before the start is refused with the pointer unmoved: -10 from the end of a 4-byte
    // file has base 4, less than 10. A target beyond the end is accepted.
    if ((distance < 0 && base < -distance) ||
        (distance > 0 && base > std::numeric_limits<int64_t>::max() - distance))
        return ERROR_NEGATIVE_SEEK;
    position_ = static_cast<uint64_t>(base + distance);
    if (position) *position = position_;
    return ERROR_SUCCESS;
}

DWORD StoreFile::Size(uint64_t* size) const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
    *size = static_cast<uint64_t>(st.st_size);
    return ERROR_SUCCESS;
}

DWORD StoreFile::Truncate() {
    if (!CanWrite()) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(mutex_);
    // The pointer stays where it is. When it lies past the end, ftruncate grows the file with zero
    // bytes.
    if (::ftruncate(fd_, static_cast<off_t>(position_)) != 0) return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

DWORD StoreFile::Flush() {
    if (!CanWrite()) return ERROR_ACCESS_DENIED;
    // fdatasync gives EINVAL for a descriptor that does not support syncing, which counts as
    // success here.
    if (::fdatasync(fd_) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

DWORD StoreFile::Times(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
    // The host keeps no creation time everywhere; the last change of the inode stands in.
    if (creation) *creation = FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    if (lastAccess) *lastAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (lastWrite) *lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return ERROR_SUCCESS;
}

// ENOENT does not tell a missing file from a missing folder on the way to it, so a caller that
// needs ERROR_PATH_NOT_FOUND for the latter must check the parent itself.
DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
            return ERROR_HANDLE_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:  // EACCES, EPERM, EROFS, EISDIR, ELOOP and the rest
            return ERROR_ACCESS_DENIED;
    }
}

FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    // Ticks are 100 ns long, counted from 1601. Unix time 1 s and 500 ns becomes 11644473601 *
    // 10000000 + 5, which is then split into low and high halves.
    const uint64_t ticks =
        static_cast<uint64_t>(seconds + kEpochDelta) * 10000000u + static_cast<uint64_t>(nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace ce
