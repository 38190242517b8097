/*
 * Keeps the device's files as ordinary host files under one root folder and carries out the file
 * calls on them. Each operation takes mutex_, has ResolveLocked turn the device path into a
 * StorePath, then makes the host call and updates attributes_, which is keyed by the case-folded
 * device path. Opened files hold a lease from shares_, which Delete and Move consult before
 * touching a file. Functions ending in Locked expect the caller to hold mutex_.
 */
#include "platform/filesys/object_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/crt/fold_case.h"
#include "platform/filesys/device_path.h"
#include "platform/registry/text_codec.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

// Either bit marks a file as ROM: Move and SetAttributes refuse it, and Copy leaves both bits out
// of the copy.
constexpr DWORD kRom = FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE;
// Files that refuse to be written, truncated or deleted.
constexpr DWORD kProtected = FILE_ATTRIBUTE_READONLY | kRom;
// What CreateFileW gives a new file; ROM attributes come only with the device's image.
constexpr DWORD kCreatable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_COMPRESSED;
// What SetFileAttributesW changes; the other stored attributes stay.
constexpr DWORD kSettable =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// DIRECTORY is the host's to say, NORMAL means "nothing stored".
constexpr DWORD kStorable = ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);

std::string HostName(std::u16string_view name) {
    return regtext::ToUtf8(name);
}

// The device name of a host entry; empty when the device could not name it.
std::optional<std::u16string> DeviceName(const fs::path& entry) {
    auto name = regtext::FromUtf8(entry.filename().native());
    if (!name || CheckPathName(*name) != ERROR_SUCCESS) return std::nullopt;
    return name;
}

// One entry in both spellings: hostName is what host calls must use, deviceName is what the
// program sees and what the attribute key is folded from.
struct Entry {
    std::string hostName;
    std::u16string deviceName;
};

// The entry of `folder` called `name` without regard to case: the exact spelling when the
// host has it, else the first match in host byte order, so the choice does not vary.
std::optional<Entry> FindEntry(const fs::path& folder, const std::u16string& name) {
    std::error_code ec;
    std::string exact = HostName(name);
    // symlink_status does not follow links, so a dangling link still counts as found here.
    // ResolveLocked then denies it instead of treating the name as free.
    if (fs::exists(fs::symlink_status(folder / exact, ec))) return Entry{exact, name};
    std::optional<Entry> best;
    // Reached only when the exact spelling is absent. A host error ends the scan, and an
    // unreadable folder looks like one without the name.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto deviceName = DeviceName(it->path());
        if (!deviceName || !EqualsNoCase(*deviceName, name)) continue;
        std::string hostName = it->path().filename().native();
        // With "README" and "Readme" on the host, a request for "readme" picks "README", as "E"
        // sorts before "e" in bytes.
        if (!best || hostName < best->hostName) best = Entry{std::move(hostName), std::move(*deviceName)};
    }
    return best;
}

// The separator test keeps siblings apart: "\a\b" is beneath "\a" but "\ab" is not. A path is not
// beneath itself. Both arguments must be folded keys.
bool IsBeneath(std::u16string_view key, std::u16string_view folder) {
    return key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 &&
           key[folder.size()] == u'\\';
}

DWORD MissingError(const StorePath& path) {
    return path.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Identifies a file by device and inode rather than by name, so two paths to one file meet the
// same leases. It has to agree with FileIdOf, which OpenLocked uses on descriptors.
std::optional<ShareTable::FileId> FileIdOfPath(const fs::path& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return ShareTable::FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Creates the root if needed and returns its canonical path, which Within needs for its
// comparison. Failure throws, since a constructor has no error code to return.
fs::path PrepareRoot(const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) throw StoreError("object store " + root.string() + ": cannot create: " + ec.message());
    fs::path real = fs::canonical(root, ec);
    if (ec || !fs::is_directory(real)) throw StoreError("object store " + root.string() + ": not a folder");
    return real;
}

}  // namespace

// The attribute database sits beside the "store" folder, not in it, so programs cannot see it.
// PrepareRoot reads root_, so root_ must be declared before realRoot_ in the class: members
// initialise in declaration order, not in the order of this list.
ObjectStore::ObjectStore(const fs::path& deviceFolder)
    : root_(deviceFolder / "store"),
      realRoot_(PrepareRoot(root_)),
      attributes_(deviceFolder / "attributes.db") {}

ObjectStore::~ObjectStore() = default;

// Compares whole path components, so with a root of /d/store the path /d/store2/x is outside,
// which a plain string prefix test would miss. The root itself counts as inside. Expects a
// canonical path, as ".." is not resolved here.
bool ObjectStore::Within(const fs::path& real) const {
    auto p = real.begin();
    for (auto r = realRoot_.begin(); r != realRoot_.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return false;
    return true;
}

// Walks the names from the root, matching each against the host without regard to case. A missing
// name is not an error: the rest of the path is appended as the caller wrote it, and the flags in
// *out tell callers what exists. On an error *out is untouched.
DWORD ObjectStore::ResolveLocked(std::u16string_view devicePath, StorePath* out) const {
    std::vector<std::u16string> names;
    if (DWORD error = SplitDevicePath(devicePath, &names)) return error;
    fs::path host = realRoot_;
    std::u16string device;
    size_t found = 0;
    // These starting values describe the root, for which the loop does not run: it exists and is a
    // folder.
    bool missing = false, directory = true;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (!missing) {
            if (auto entry = FindEntry(host, names[i])) {
                fs::path next = host / entry->hostName;
                std::error_code ec;
                fs::file_status status = fs::symlink_status(next, ec);
                if (fs::is_symlink(status)) {
                    // A link is followed only while its target stays inside the store.
                    fs::path real = fs::canonical(next, ec);
                    if (ec || !Within(real)) return ERROR_ACCESS_DENIED;
                    next = std::move(real);
                    status = fs::status(next, ec);
                }
                directory = fs::is_directory(status);
                // A file in the middle of a path, as in "\a.txt\b", makes the path wrong rather
                // than the last name missing.
                if (!last && !directory) return ERROR_PATH_NOT_FOUND;
                host = std::move(next);
                device += u'\\';
                device += entry->deviceName;
                ++found;
                continue;
            }
            missing = true;
        }
        // Once one name is missing nothing below it can exist, so no further lookups are made.
        host /= HostName(names[i]);
        device += u'\\';
        device += names[i];
    }
    out->host = std::move(host);
    // Must run before device is moved from. The root's key is the empty string, though its device
    // path is "\"; List relies on this when it builds "\name" keys.
    out->key = FoldCase(device);
    out->device = device.empty() ? u"\\" : std::move(device);
    out->name = names.empty() ? std::u16string() : names.back();
    out->exists = !missing;
    // True when at most the last name is missing. For "\a\b\c" with only "\a" present, found is 1
    // and 2 >= 3 fails; with "\a\b" present it is 2 and the test holds.
    out->parentExists = found + 1 >= names.size();
    // The flag may still describe the last folder found, so it counts only if the whole path
    // exists.
    out->directory = !missing && directory;
    return ERROR_SUCCESS;
}

DWORD ObjectStore::StoredAttributesLocked(const StorePath& path) const {
    return attributes_.Get(path.key) | (path.directory ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

// --- Probe helpers ------------------------------------------------------------------------

bool ObjectStore::PutFile(std::u16string_view devicePath, std::string_view bytes, uint32_t attributes) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (ResolveLocked(devicePath, &path) || path.IsRoot() || path.directory) return false;
    std::error_code ec;
    fs::create_directories(path.host.parent_path(), ec);
    if (ec) return false;
    const int fd = ::open(path.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered or be interrupted by a signal, so the loop
        // resumes from what was really written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Some host file systems report a write error only at close, so its result counts towards
    // success.
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed && attributes_.Set(path.key, attributes & kStorable);
}

std::optional<std::string> ObjectStore::ReadAll(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (ResolveLocked(devicePath, &path) || !path.exists || path.directory) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting for a writer if the host entry is a fifo.
    const int fd = ::open(path.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Removes a file or a whole folder tree, regardless of protection and open handles. The root is
// refused.
bool ObjectStore::Remove(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (ResolveLocked(devicePath, &path) || !path.exists || path.IsRoot()) return false;
    std::error_code ec;
    fs::remove_all(path.host, ec);
    return !ec && attributes_.RemoveTree(path.key);
}

bool ObjectStore::Exists(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    return ResolveLocked(devicePath, &path) == ERROR_SUCCESS && path.exists;
}

// Gives the resolved path even when nothing exists there; callers must look at its exists flag.
// The lock ends with the call, so the answer can go stale.
HostPathResult ObjectStore::HostPath(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    return path;
}

// --- Operations behind the API -----------------------------------------------------------

DWORD ObjectStore::Open(std::u16string_view devicePath, const OpenRequest& request,
                        std::shared_ptr<StoreFile>* file, bool* existed) {
    *existed = false;
    // OpenLocked depends on this range check: for a missing file it treats every disposition other
    // than the two "existing" ones as a request to create.
    if (request.disposition < CREATE_NEW || request.disposition > TRUNCATE_EXISTING)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    return OpenLocked(path, request, file, existed);
}

// Separate from Open so that Copy can open two files under the lock it already holds. Every
// failure after the descriptor is opened closes it; on success the descriptor and the lease go to
// the StoreFile.
DWORD ObjectStore::OpenLocked(const StorePath& path, const OpenRequest& request,
                              std::shared_ptr<StoreFile>* file, bool* existed) {
    if (path.IsRoot() || path.directory) return ERROR_ACCESS_DENIED;  // folders are not opened as files
    if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
    const DWORD disposition = request.disposition;
    const bool writes = request.access & (GENERIC_WRITE | GENERIC_ALL);
    int fd = -1;
    std::unique_ptr<ShareTable::Lease> lease;
    if (path.exists) {
        *existed = true;
        if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
        if (disposition == TRUNCATE_EXISTING && !writes) return ERROR_INVALID_PARAMETER;
        const bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        const DWORD stored = attributes_.Get(path.key);
        // CREATE_ALWAYS on a read-only file is denied even when only read access is asked for,
        // because it would empty the file.
        if ((stored & kProtected) && (writes || truncate)) return ERROR_ACCESS_DENIED;
        // O_NONBLOCK keeps a stray host fifo from hanging the open; it is refused below.
        fd = ::open(path.host.c_str(),
                    (writes || truncate ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return ErrorFromErrno(errno);
        struct stat st {};
        // Checks the opened descriptor, not the path, so the answer is about the very file that
        // will be used.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return ERROR_ACCESS_DENIED;
        }
        // The lease comes before the truncation, so an open refused for sharing leaves the
        // contents intact.
        lease = shares_->Acquire(FileIdOf(fd), request.access, request.share);
        if (!lease) {
            ::close(fd);
            return ERROR_SHARING_VIOLATION;
        }
        if (truncate && ::ftruncate(fd, 0) != 0) {
            // errno is saved first because close may overwrite it.
            const DWORD error = ErrorFromErrno(errno);
            ::close(fd);
            return error;
        }
        // Attributes given to CREATE_ALWAYS join those the file has.
        if (disposition == CREATE_ALWAYS)
            attributes_.Set(path.key, stored | (request.attributes & kCreatable));
    } else {
        if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) return ERROR_FILE_NOT_FOUND;
        // O_EXCL makes creation fail if the host gained this name after it was resolved, instead
        // of opening a file whose state was not checked.
        fd = ::open(path.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno);
        lease = shares_->Acquire(FileIdOf(fd), request.access, request.share);
        // A new file that cannot get its lease or its attributes is taken away again, so a failed
        // create leaves nothing behind.
        if (!lease || !attributes_.Set(path.key, request.attributes & kCreatable)) {
            ::close(fd);
            ::unlink(path.host.c_str());
            return ERROR_ACCESS_DENIED;
        }
    }
    *file = std::make_shared<StoreFile>(fd, request.access, std::move(lease), path.device);
    return ERROR_SUCCESS;
}

DWORD ObjectStore::Delete(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    if (!path.exists) return MissingError(path);
    if (path.directory) return ERROR_ACCESS_DENIED;
    if (attributes_.Get(path.key) & kProtected) return ERROR_ACCESS_DENIED;
    auto id = FileIdOfPath(path.host);
    // unlink would succeed on an open file, so the sharing rule has to be enforced here.
    if (id && shares_->InUse(*id)) return ERROR_SHARING_VIOLATION;
    if (::unlink(path.host.c_str()) != 0) return ErrorFromErrno(errno);
    attributes_.RemoveTree(path.key);
    return ERROR_SUCCESS;
}

DWORD ObjectStore::Move(std::u16string_view from, std::u16string_view to) {
    std::lock_guard lock(mutex_);
    StorePath source, target;
    if (DWORD error = ResolveLocked(from, &source)) return error;
    if (DWORD error = ResolveLocked(to, &target)) return error;
    if (!source.exists) return MissingError(source);
    // Only ROM blocks a move; a read-only file may be renamed.
    if (source.IsRoot() || (attributes_.Get(source.key) & kRom)) return ERROR_ACCESS_DENIED;
    if (!target.parentExists) return ERROR_PATH_NOT_FOUND;
    const bool caseOnly = target.key == source.key;  // "\a.txt" to "\A.TXT" renames in place
    // In a case-only rename the target resolves to the source itself, so its existence is no
    // conflict.
    if (target.exists && !caseOnly) return ERROR_ALREADY_EXISTS;
    // A folder cannot go inside itself, as in "\a" to "\a\b".
    if (source.directory && IsBeneath(target.key, source.key)) return ERROR_ACCESS_DENIED;
    if (!source.directory) {
        auto id = FileIdOfPath(source.host);
        if (id && shares_->InUse(*id)) return ERROR_SHARING_VIOLATION;
    }
    // For a case-only rename target.host already carries the old spelling found on the host, so
    // the destination is built from the name as the caller wrote it.
    fs::path destination = caseOnly ? source.host.parent_path() / HostName(target.name) : target.host;
    if (destination == source.host) return ERROR_SUCCESS;
    // RENAME_NOREPLACE also catches a file that appeared on the host after the target was
    // resolved.
    if (::renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return ErrorFromErrno(errno);
        // A host file system without no-replace renames: the existence check above stands.
        if (::rename(source.host.c_str(), destination.c_str()) != 0) return ErrorFromErrno(errno);
    }
    // Attributes are stored by path, so they must follow the rename or the moved entry would lose
    // them.
    attributes_.MoveTree(source.key, target.key);
    return ERROR_SUCCESS;
}

DWORD ObjectStore::Copy(std::u16string_view from, std::u16string_view to, bool failIfExists) {
    std::lock_guard lock(mutex_);
    StorePath source, target;
    if (DWORD error = ResolveLocked(from, &source)) return error;
    if (DWORD error = ResolveLocked(to, &target)) return error;
    if (!source.exists) return MissingError(source);
    if (source.directory) return ERROR_ACCESS_DENIED;
    if (!target.parentExists) return ERROR_PATH_NOT_FOUND;
    if (target.IsRoot() || target.directory) return ERROR_ACCESS_DENIED;
    if (target.exists && target.key == source.key) return ERROR_SHARING_VIOLATION;  // onto itself
    if (target.exists && failIfExists) return ERROR_FILE_EXISTS;

    std::shared_ptr<StoreFile> in, out;
    bool existed = false;
    if (DWORD error = OpenLocked(source, {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0}, &in, &existed))
        return error;
    // CREATE_ALWAYS empties an existing target and applies the usual refusal for protected ones.
    // Share mode 0 asks for sole use while the data is written.
    if (DWORD error = OpenLocked(target, {GENERIC_WRITE, 0, CREATE_ALWAYS, 0}, &out, &existed)) return error;
    const bool created = !existed;
    std::vector<char> buffer(65536);
    DWORD error = ERROR_SUCCESS;
    while (error == ERROR_SUCCESS) {
        DWORD got = 0, put = 0;
        error = in->Read(buffer.data(), static_cast<DWORD>(buffer.size()), &got);
        // A read of zero bytes with no error is the end of the source.
        if (error || got == 0) break;
        error = out->Write(buffer.data(), got, &put);
    }
    out.reset();
    if (error) {
        if (created) {
            ::unlink(target.host.c_str());
            attributes_.RemoveTree(target.key);
        }
        return error;
    }
    // The copy carries the source's attributes, except that it is not part of the ROM.
    attributes_.Set(target.key, attributes_.Get(source.key) & ~kRom);
    return ERROR_SUCCESS;
}

DWORD ObjectStore::MakeFolder(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    if (path.exists) return ERROR_ALREADY_EXISTS;
    if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
    if (::mkdir(path.host.c_str(), 0755) != 0) return ErrorFromErrno(errno);
    attributes_.RemoveTree(path.key);  // anything left behind by a folder removed outside the device
    return ERROR_SUCCESS;
}

DWORD ObjectStore::RemoveFolder(std::u16string_view devicePath) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    if (path.IsRoot()) return ERROR_ACCESS_DENIED;
    if (!path.exists) return MissingError(path);
    if (!path.directory) return ERROR_DIRECTORY;
    if (attributes_.Get(path.key) & kProtected) return ERROR_ACCESS_DENIED;
    // rmdir removes only empty folders, and POSIX lets it report a full one as EEXIST or
    // ENOTEMPTY, hence the special case. Host entries that List hides still count, so a folder
    // that looks empty to a program can be refused.
    if (::rmdir(path.host.c_str()) != 0) return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno);
    attributes_.RemoveTree(path.key);
    return ERROR_SUCCESS;
}

DWORD ObjectStore::GetAttributes(std::u16string_view devicePath, DWORD* attributes) {
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    if (!path.exists) return MissingError(path);
    // NORMAL is never stored; it is reported when no other bit is set.
    const DWORD stored = StoredAttributesLocked(path);
    *attributes = stored ? stored : FILE_ATTRIBUTE_NORMAL;
    return ERROR_SUCCESS;
}

DWORD ObjectStore::SetAttributes(std::u16string_view devicePath, DWORD attributes) {
    // This value has every bit set, so it would otherwise turn on all the settable attributes.
    if (attributes == INVALID_FILE_ATTRIBUTES) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    StorePath path;
    if (DWORD error = ResolveLocked(devicePath, &path)) return error;
    if (!path.exists) return MissingError(path);
    const DWORD stored = attributes_.Get(path.key);
    if (path.IsRoot() || (stored & kRom)) return ERROR_ACCESS_DENIED;
    // With COMPRESSED and READONLY stored, a request for HIDDEN leaves COMPRESSED and HIDDEN. A
    // request for NORMAL clears the four settable bits.
    if (!attributes_.Set(path.key, (stored & ~kSettable) | (attributes & kSettable)))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Returns entries in host order, which is arbitrary; FindFirstFileW does the sorting. Host names
// that differ only in case are all listed, though a path lookup reaches one of them per spelling.
DWORD ObjectStore::List(std::u16string_view folderPath, std::vector<StoreEntry>* entries) {
    entries->clear();
    std::lock_guard lock(mutex_);
    StorePath folder;
    if (DWORD error = ResolveLocked(folderPath, &folder)) return error;
    // A file given as the folder is reported the same way as a missing folder.
    if (!folder.exists || !folder.directory) return ERROR_PATH_NOT_FOUND;
    std::error_code ec;
    for (fs::directory_iterator it(folder.host, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = DeviceName(it->path());
        if (!name) continue;
        fs::path real = it->path();
        std::error_code linkError;
        if (fs::is_symlink(it->symlink_status(linkError))) {
            real = fs::canonical(real, linkError);
            if (linkError || !Within(real)) continue;  // a way out of the store is not shown
        }
        struct stat st {};
        // stat follows a link to its target for type, size and times. Sockets, fifos and other
        // special entries are left out.
        if (::stat(real.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
        StoreEntry entry;
        // The key uses the entry's own name, not a link target's, to match the key ResolveLocked
        // builds for the same path.
        entry.attributes = attributes_.Get(folder.key + u'\\' + FoldCase(*name)) |
                           (S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0);
        if (!entry.attributes) entry.attributes = FILE_ATTRIBUTE_NORMAL;
        entry.name = std::move(*name);
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        entry.creation = FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        entry.lastAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        entry.lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entry.oid = static_cast<DWORD>(st.st_ino);
        entries->push_back(std::move(entry));
    }
    // The iterator's error is checked after the loop, since an error also ends it; entries read
    // before then remain in the list.
    return ec ? ErrorFromErrno(ec.value()) : ERROR_SUCCESS;
}

}  // namespace ce
