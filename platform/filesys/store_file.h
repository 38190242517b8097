// An open file of the object store: the host descriptor, the access it was opened with, its
// file pointer and its place in the sharing table. Both file handles and the C runtime's
// FILE streams hold one; the descriptor closes when the last holder lets go.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ce/files.h"
#include "platform/kernel/handle_table.h"

namespace ce {

// Who has which file open, and how they let others share it. A host file is named by its
// device and inode, so every path that leads to it meets the same entries.
class ShareTable : public std::enable_shared_from_this<ShareTable> {
public:
    struct FileId {
        uint64_t device = 0;
        uint64_t inode = 0;
        auto operator<=>(const FileId&) const = default;
    };

    // Held by an open file; leaves the table when destroyed.
    class Lease {
    public:
        Lease(std::shared_ptr<ShareTable> table, FileId id, uint64_t token)
            : table_(std::move(table)), id_(id), token_(token) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        std::shared_ptr<ShareTable> table_;
        FileId id_;
        uint64_t token_;
    };

    // Null when an open of the file conflicts: either side wants an access the other
    // does not share.
    std::unique_ptr<Lease> Acquire(FileId id, DWORD access, DWORD share);
    // True when a new open with this access and sharing would be admitted.
    bool Admits(FileId id, DWORD access, DWORD share) const;
    bool InUse(FileId id) const;

private:
    struct Open {
        DWORD access;
        DWORD share;
    };
    bool AdmitsLocked(FileId id, DWORD access, DWORD share) const;
    void Release(FileId id, uint64_t token);

    mutable std::mutex mutex_;
    std::multimap<FileId, std::pair<uint64_t, Open>> opens_;
    uint64_t next_ = 1;
};

ShareTable::FileId FileIdOf(int fd);

class StoreFile : public KernelObject {
public:
    StoreFile(int fd, DWORD access, std::unique_ptr<ShareTable::Lease> lease, std::u16string devicePath);
    ~StoreFile() override;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    const char* Kind() const override { return "file"; }

    const std::u16string& DevicePath() const { return devicePath_; }
    bool CanRead() const;
    bool CanWrite() const;
    // Every write goes to the end of the file, whoever else wrote there (stdio's "a").
    void SetAppend(bool append) { append_ = append; }

    // Each returns ERROR_SUCCESS or the device's error code.
    DWORD Read(void* buffer, DWORD size, DWORD* read);
    DWORD Write(const void* buffer, DWORD size, DWORD* written);
    // Moves the pointer by a signed distance from FILE_BEGIN, FILE_CURRENT or FILE_END.
    DWORD Seek(int64_t distance, DWORD method, uint64_t* position);
    DWORD Size(uint64_t* size) const;
    DWORD Truncate();  // the file ends at the pointer
    DWORD Flush();
    DWORD Times(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) const;

private:
    const int fd_;
    const DWORD access_;
    const std::unique_ptr<ShareTable::Lease> lease_;
    const std::u16string devicePath_;
    bool append_ = false;
    mutable std::mutex mutex_;
    uint64_t position_ = 0;
};

// Host errno values as the device reports them.
DWORD ErrorFromErrno(int error);
// Host file times (seconds and nanoseconds since 1970) as the device's FILETIME.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

}  // namespace ce
