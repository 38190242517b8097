// CreateFileW and the calls on file handles and paths, over the device's object store.
#include <limits>
#include <string_view>

#include "ce/files.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using ce::Device;

namespace {

// Sets the error and returns `result`, for the many one-line failures below.
template <class T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

// Turns a store error code into the BOOL convention. On success the thread's last error is left as
// it was, so callers that must clear it do so themselves.
BOOL Done(DWORD error) {
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// The returned shared_ptr keeps the object alive for the whole call, even if another thread closes
// the handle meanwhile. Null means the handle is not a store file; callers then try StreamOf or
// report ERROR_INVALID_HANDLE.
std::shared_ptr<ce::StoreFile> FileOf(HANDLE handle) {
    return Device::Current().Handles().Get<ce::StoreFile>(handle.value);
}

std::shared_ptr<ce::StreamDevice> StreamOf(HANDLE handle) {
    return Device::Current().Handles().Get<ce::StreamDevice>(handle.value);
}

HANDLE OpenStreamDevice(const ce::StreamDeviceName& name, DWORD access, DWORD share, DWORD disposition) {
    Device& device = Device::Current();
    DWORD error = ERROR_SUCCESS;
    auto stream = device.Store().StreamDevices().Open(name, access, share, disposition, &error);
    if (!stream) return Fail(error, INVALID_HANDLE_VALUE);
    SetLastError(ERROR_SUCCESS);
    return HANDLE(device.Handles().Insert(stream, ce::CurrentProcessId()));
}

}  // namespace

// Stream device names are recognised before the store sees the name, so they never reach the path
// rules that would reject a colon. The security attributes and the template handle are ignored.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
    Device& device = Device::Current();
    if (device.Faults().Hit(ce::fault::kFileOpen)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (!fileName) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const std::u16string_view name(fileName);
    if (auto stream = ce::ParseStreamDeviceName(name))
        return OpenStreamDevice(*stream, desiredAccess, shareMode, creationDisposition);

    ce::OpenRequest request{desiredAccess, shareMode, creationDisposition, flagsAndAttributes};
    std::shared_ptr<ce::StoreFile> file;
    bool existed = false;
    if (DWORD error = device.Store().Open(name, request, &file, &existed))
        return Fail(error, INVALID_HANDLE_VALUE);
    // An open that succeeds can still report ERROR_ALREADY_EXISTS: OPEN_ALWAYS on an existing file
    // returns a valid handle with that code, while OPEN_EXISTING on the same file leaves
    // ERROR_SUCCESS.
    const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HANDLE(device.Handles().Insert(std::move(file), ce::CurrentProcessId()));
}

// The count is zeroed before any check, so a failed call never leaves a stale value in it. A null
// buffer is accepted only for a zero-byte request. Store files return an error code that needs
// Done, whereas a stream's result is passed on as it is.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
    DWORD ignored = 0;
    DWORD* read = bytesRead ? bytesRead : &ignored;
    *read = 0;
    if (!buffer && bytesToRead) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (auto file = FileOf(handle)) return Done(file->Read(buffer, bytesToRead, read));
    if (auto stream = StreamOf(handle)) return stream->Read(buffer, bytesToRead, read);
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}

// Mirrors ReadFile: count zeroed first, then the buffer check, then store file before stream.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED) {
    DWORD ignored = 0;
    DWORD* written = bytesWritten ? bytesWritten : &ignored;
    *written = 0;
    if (!buffer && bytesToWrite) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (auto file = FileOf(handle)) return Done(file->Write(buffer, bytesToWrite, written));
    if (auto stream = StreamOf(handle)) return stream->Write(buffer, bytesToWrite, written);
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}

// Moves the position of a store file and returns its low 32 bits. Both halves go through uint32_t
// so that a negative low part cannot sign-extend over the high one: high -1 with low -10 combines
// to 0xFFFFFFFFFFFFFFF6, which is -10.
DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    auto file = FileOf(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
    // Without the high part the distance is a signed 32-bit value; with it, a signed 64-bit one.
    const int64_t move =
        distanceHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                   static_cast<uint32_t>(distance))
            : static_cast<int64_t>(distance);
    uint64_t position = 0;
    if (DWORD error = file->Seek(move, moveMethod, &position)) return Fail(error, INVALID_SET_FILE_POINTER);
    // A caller who passed no high part can be given at most 0xFFFFFFFE, because 0xFFFFFFFF is
    // INVALID_SET_FILE_POINTER and anything larger would lose its upper bits.
    if (!distanceHigh && position > std::numeric_limits<uint32_t>::max() - 1)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
    SetLastError(ERROR_SUCCESS);  // tells a real position 0xFFFFFFFF from a failure
    return static_cast<DWORD>(position);
}

// The size comes back in two halves: 5 GiB is 0x140000000, so *sizeHigh becomes 1 and 0x40000000
// is returned. The last error is cleared on success because a low half of 0xFFFFFFFF equals
// INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    auto file = FileOf(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
    uint64_t size = 0;
    if (DWORD error = file->Size(&size)) return Fail(error, INVALID_FILE_SIZE);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = FileOf(handle);
    return file ? Done(file->Truncate()) : Fail(ERROR_INVALID_HANDLE, FALSE);
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = FileOf(handle);
    return file ? Done(file->Flush()) : Fail(ERROR_INVALID_HANDLE, FALSE);
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
    auto file = FileOf(handle);
    return file ? Done(file->Times(creation, lastAccess, lastWrite)) : Fail(ERROR_INVALID_HANDLE, FALSE);
}

// The null check has to come first here and in the path calls below, since building a string view
// from a null pointer is undefined.
BOOL DeleteFileW(LPCWSTR fileName) {
    if (!fileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return Done(Device::Current().Store().Delete(fileName));
}

// An existing target is refused by the store, except when the two names differ only in case.
BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName) {
    if (!existingName || !newName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return Done(Device::Current().Store().Move(existingName, newName));
}

BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists) {
    if (!existingName || !newName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // BOOL is an integer, so any nonzero value counts as true.
    return Done(Device::Current().Store().Copy(existingName, newName, failIfExists != FALSE));
}

// Makes one level only; the store reports ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
    if (!pathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return Done(Device::Current().Store().MakeFolder(pathName));
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    if (!pathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return Done(Device::Current().Store().RemoveFolder(pathName));
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    if (!fileName) return Fail(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
    DWORD attributes = 0;
    // Errors travel through the last error because the return value carries the attribute bits.
    if (DWORD error = Device::Current().Store().GetAttributes(fileName, &attributes))
        return Fail(error, INVALID_FILE_ATTRIBUTES);
    return attributes;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    if (!fileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return Done(Device::Current().Store().SetAttributes(fileName, attributes));
}

// Works on stream devices only; a store file's handle gives ERROR_INVALID_HANDLE, and in that case
// *bytesReturned is not written.
BOOL DeviceIoControl(HANDLE handle, DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED) {
    auto stream = StreamOf(handle);
    if (!stream) return Fail(ERROR_INVALID_HANDLE, FALSE);
    DWORD ignored = 0;
    DWORD* returned = bytesReturned ? bytesReturned : &ignored;
    *returned = 0;
    return stream->IoControl(ioControlCode, inBuffer, inSize, outBuffer, outSize, returned);
}
