// The object store's API: files, folders, attributes, finding files and stream devices.
#pragma once

#include "ce/base.h"

// FILETIME and SYSTEMTIME come from ce/base.h; this guard keeps a second definition out.
#ifndef CE_FILETIME_DEFINED
#define CE_FILETIME_DEFINED
// A 64-bit time split into halves, low half first: rebuild it as (high << 32) | low, widening
// before the shift. Two DWORDs need only 4-byte alignment, so a FILETIME can't be assumed to suit
// a direct 64-bit access; the first one in the find record starts at offset 4.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;
#endif

// Access rights and sharing.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

// Creation dispositions.
#define CREATE_NEW 1
// The dispositions are plain numbers, not bits to combine: CREATE_NEW | CREATE_ALWAYS is 1 | 2 =
// 3, which is OPEN_EXISTING.
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Attributes as the device's object store keeps them.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_INROM 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800u
#define FILE_ATTRIBUTE_ROMSTATICREF 0x00001000u
#define FILE_ATTRIBUTE_ROMMODULE 0x00002000u
// With every bit set, this passes a test for any attribute, FILE_ATTRIBUTE_DIRECTORY included, so
// compare for equality with it before testing single bits.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// These share a parameter of CreateFileW with the attributes, but their bits also occur among the
// access rights: 0x80000000 is GENERIC_READ in desiredAccess and write-through here. Swapped
// arguments therefore still compile.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

// Moving the file pointer.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// Also a legitimate low half: position 0x1FFFFFFFF returns 0xFFFFFFFF with 1 in the high half.
// When the high half is in use, only the last error tells that from a failure.
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif

// Asynchronous I/O is not supported on the device: pass a null OVERLAPPED.
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reaching the end of a file is a success with zero bytes read, so a read loop has to test the
// count as well as the result.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);
BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR pathName);
DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// These macros replace the bare word wherever it appears, even as a method name. A class with a
// method called DeleteFile must be seen with this header by all its users, or by none, for the
// names to match at link time.
#define CreateFile CreateFileW
#define DeleteFile DeleteFileW
#define MoveFile MoveFileW
#define CopyFile CopyFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW
#define SetFileAttributes SetFileAttributesW

// Finding files. The device's record: no reserved words and no short name.
typedef struct _WIN32_FIND_DATAW {
    // The offsets follow from 4-byte fields without padding: 4 for the attributes, 3 x 8 for the
    // times and 3 x 4 for the sizes and dwOID make 40. The name takes the other 520 bytes.
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first here, the reverse of FILETIME, so the two can't be read as one
    // little-endian 64-bit number.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAW LPWIN32_FIND_DATA;
static_assert(sizeof(WIN32_FIND_DATAW) == 560, "the device's find record");
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 40, "the device's find record");

// The first match is already in findData on return, so handle it before calling FindNextFileW.
// Failure is INVALID_HANDLE_VALUE, not null, and a search handle is released by FindClose rather
// than CloseHandle.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE findFile);
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW

// Stream devices ("COM1:", "BHI0:") opened with CreateFileW answer control codes.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);
