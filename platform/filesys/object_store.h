// The device's object store: device paths ("\Windows\ctlpnl.exe") mapped into the store
// folder on the host, found without regard to case, never reaching outside it; the
// attributes of every file; the file operations behind the API and the probe's helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ce/files.h"
#include "platform/filesys/attribute_table.h"
#include "platform/filesys/store_file.h"
#include "platform/filesys/stream_devices.h"

namespace ce {

// Where a device path leads inside the store.
struct StorePath {
    std::filesystem::path host;  // existing part as the host's real path, the rest as written
    std::u16string device;       // "\Windows\ctlpnl.exe" in the case of the entries that exist
    std::u16string key;          // the folded device path ("" for the root)
    std::u16string name;         // the last name as the caller wrote it
    bool exists = false;
    bool parentExists = false;
    bool directory = false;
    bool IsRoot() const { return key.empty(); }
};

// A host path, or the device's error code for a path that does not lead into the store.
class HostPathResult {
public:
    HostPathResult(DWORD error) : error_(error) {}              // NOLINT(google-explicit-constructor)
    HostPathResult(StorePath path) : path_(std::move(path)) {}  // NOLINT(google-explicit-constructor)
    explicit operator bool() const { return error_ == ERROR_SUCCESS; }
    const std::filesystem::path& operator*() const { return path_.host; }
    const std::filesystem::path* operator->() const { return &path_.host; }
    DWORD error() const { return error_; }
    const StorePath& info() const { return path_; }

private:
    DWORD error_ = ERROR_SUCCESS;
    StorePath path_;
};

// One entry of a folder, as FindFirstFileW reports it.
struct StoreEntry {
    std::u16string name;
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME creation{}, lastAccess{}, lastWrite{};
    DWORD oid = 0;
};

struct OpenRequest {
    DWORD access = 0;
    DWORD share = 0;
    DWORD disposition = OPEN_EXISTING;
    DWORD attributes = 0;
};

class ObjectStore {
public:
    // The store lives in <deviceFolder>/store (created), the attributes in
    // <deviceFolder>/attributes.db. Throws StoreError when either cannot be used.
    explicit ObjectStore(const std::filesystem::path& deviceFolder);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    StreamDeviceRegistry& StreamDevices() { return streams_; }

    // --- For tests, the runner and the loader: no read-only or ROM checks. -----------------
    // Writes a whole file, creating its folders; its attributes become exactly `attributes`.
    bool PutFile(std::u16string_view devicePath, std::string_view bytes, uint32_t attributes = 0);
    std::optional<std::string> ReadAll(std::u16string_view devicePath);
    // Removes a file, or a folder with everything in it.
    bool Remove(std::u16string_view devicePath);
    bool Exists(std::u16string_view devicePath);
    // The host path a device path leads to, whether or not the file exists.
    HostPathResult HostPath(std::u16string_view devicePath);

    // --- Behind the API: each returns ERROR_SUCCESS or the device's error code. -------------
    DWORD Open(std::u16string_view devicePath, const OpenRequest& request, std::shared_ptr<StoreFile>* file,
               bool* existed);
    DWORD Delete(std::u16string_view devicePath);
    DWORD Move(std::u16string_view from, std::u16string_view to);
    DWORD Copy(std::u16string_view from, std::u16string_view to, bool failIfExists);
    DWORD MakeFolder(std::u16string_view devicePath);
    DWORD RemoveFolder(std::u16string_view devicePath);
    // DIRECTORY comes from the host; a file with nothing else reports FILE_ATTRIBUTE_NORMAL.
    DWORD GetAttributes(std::u16string_view devicePath, DWORD* attributes);
    DWORD SetAttributes(std::u16string_view devicePath, DWORD attributes);
    // The entries of a folder, in no particular order.
    DWORD List(std::u16string_view folderPath, std::vector<StoreEntry>* entries);

private:
    DWORD ResolveLocked(std::u16string_view devicePath, StorePath* out) const;
    bool Within(const std::filesystem::path& real) const;
    DWORD StoredAttributesLocked(const StorePath& path) const;
    DWORD OpenLocked(const StorePath& path, const OpenRequest& request, std::shared_ptr<StoreFile>* file,
                     bool* existed);

    std::filesystem::path root_;
    std::filesystem::path realRoot_;
    mutable std::mutex mutex_;  // the namespace and the attribute table
    AttributeTable attributes_;
    std::shared_ptr<ShareTable> shares_ = std::make_shared<ShareTable>();
    StreamDeviceRegistry streams_;
};

}  // namespace ce
