// Base types, handles, constants and error codes of the device's API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define CONST const
#define IN
#define OUT
#define OPTIONAL
#define FAR
#define NEAR
#define UNREFERENCED_PARAMETER(p) ((void)(p))
// Marks a symbol as exported even when the library is built with hidden visibility, so a host can
// find it by name at run time.
#define CE_EXPORT __attribute__((visibility("default")))
// Pastes its argument onto a prefix: dllexport becomes the visibility attribute and dllimport
// becomes nothing. Another argument needs its own CE_DECLSPEC_ macro, or the pasted name reaches
// the compiler as an unknown identifier.
#define __declspec(x) CE_DECLSPEC_##x
#define CE_DECLSPEC_dllexport CE_EXPORT
#define CE_DECLSPEC_dllimport

// An int, so a successful call may give a nonzero value other than 1; test for nonzero rather than
// for equality with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef uint16_t WORD;
typedef uint16_t USHORT;
// Fixed at 32 bits because unsigned long is 64 bits on some hosts, which would change the layout
// of records and the wrap-around of arithmetic.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int32_t INT;
typedef int16_t SHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef char CHAR;
// The crt headers repeat this typedef, which C++ allows only while they all name the same type.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;
typedef float FLOAT;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
// Message parameters are as wide as a host pointer, so an address passes through a message whole,
// although handles stay at 32 bits.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef WORD* LPWORD;
typedef int* LPINT;
typedef UINT* PUINT;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef WCHAR* LPTSTR;
typedef const WCHAR* LPCTSTR;
typedef WCHAR* PTSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef LONG HRESULT;

// The paste happens before the argument is expanded, so it must be a literal itself: TEXT("a")
// gives u"a", but a macro name would become a new identifier.
#define TEXT(quote) u##quote
#define _T(quote) u##quote
#define __TEXT(quote) u##quote

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

// Widening to pointer size first lets these accept integers, pointers and handles alike; bits
// above the low 32 are ignored.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
// The step through DWORD prevents sign extension on a 64-bit host: MAKELONG(0, 0x8000) is
// negative, yet the parameter becomes 0x80000000 with its upper half zero.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Red is in the lowest byte: RGB(1, 2, 3) is 0x00030201.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
// Carries a 16-bit id in a pointer: 101 becomes address 0x65, which must never be read as a
// string.
#define MAKEINTRESOURCE(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
// Test with this before reading a name as text. A null pointer also counts as an id.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// Handles are 32-bit values on the device. Each kind is its own type, so a window
// handle is never passed where a key is expected; NULL and 0 give the empty handle,
// and casts convert to and from integers as device code writes them. A handle is a plain
// value like the pointer it is on the device: a record holding handles may be cleared with
// memset, and a value-initialised handle (`HWND h{}`, a static) is the empty one.
namespace ce_handle {

// Leaves bool out, so a truth value cannot be cast to a handle by mistake.
template <class I>
constexpr bool kIntegral = (std::is_integral_v<I> || std::is_enum_v<I>)&&!std::is_same_v<I, bool>;

template <class Tag>
struct Handle {
    uint32_t value;

    // Defaulted to keep the type trivial; a local declared without braces therefore holds an
    // indeterminate value.
    Handle() = default;
    // Takes a literal 0 or NULL without a cast; other integers need the explicit constructor
    // below.
    constexpr Handle(std::nullptr_t) : value(0) {}  // NOLINT(google-explicit-constructor)
    template <class I, std::enable_if_t<kIntegral<I>, int> = 0>
    constexpr explicit Handle(I v) : value(static_cast<uint32_t>(v)) {}
    // Keeps the low 32 bits only. A handle value survives the trip through a pointer and back, but
    // a 64-bit host address above 4 GB does not.
    explicit Handle(const void* p) : value(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p))) {}

    // Zero-extends into wider types: 0xFFFFFFFF cast to int is -1, but cast to a 64-bit LONG_PTR
    // it is 4294967295.
    template <class I, std::enable_if_t<kIntegral<I>, int> = 0>
    constexpr explicit operator I() const {
        return static_cast<I>(value);
    }
    explicit operator void*() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
    // INVALID_HANDLE_VALUE counts as true here, so calls that report failure with it need an
    // explicit comparison.
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator!() const { return value == 0; }
    // Both sides must share a tag or convert to it, so comparing a window with a device context
    // does not compile.
    friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
    friend constexpr bool operator!=(Handle a, Handle b) { return a.value != b.value; }
    friend constexpr bool operator<(Handle a, Handle b) { return a.value < b.value; }
};

struct AnyTag;

// The generic handle accepts every kind, as a void pointer does on the device.
struct AnyHandle : Handle<AnyTag> {
    using Handle<AnyTag>::Handle;
    AnyHandle() = default;
    constexpr AnyHandle(std::nullptr_t) : Handle<AnyTag>(nullptr) {}  // NOLINT(google-explicit-constructor)
    // Implicit towards the generic handle, while the way back below needs a cast that does not
    // check the kind.
    template <class Tag>
    constexpr AnyHandle(Handle<Tag> h) : Handle<AnyTag>(h.value) {}  // NOLINT(google-explicit-constructor)
    template <class Tag>
    constexpr explicit operator Handle<Tag>() const {
        return Handle<Tag>(value);
    }
    // Taking AnyHandle on both sides lets a specific handle be compared with a generic one, since
    // it converts implicitly.
    friend constexpr bool operator==(AnyHandle a, AnyHandle b) { return a.value == b.value; }
    friend constexpr bool operator!=(AnyHandle a, AnyHandle b) { return a.value != b.value; }
};

}  // namespace ce_handle

// Each name gets its own tag struct, which needs no definition; it only makes the handle types
// distinct for overloads and type checks.
#define CE_DECLARE_HANDLE(name) \
    struct name##_tag;          \
    typedef ce_handle::Handle<name##_tag> name

typedef ce_handle::AnyHandle HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE HGDIOBJ;
// A full-width host pointer, unlike the handles around it; storing it in a HANDLE would cut it to
// 32 bits.
typedef void* HLOCAL;  // local memory is addressed directly
typedef void* HGLOBAL;
CE_DECLARE_HANDLE(HWND);
CE_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
CE_DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
CE_DECLARE_HANDLE(HDC);
CE_DECLARE_HANDLE(HBITMAP);
CE_DECLARE_HANDLE(HBRUSH);
CE_DECLARE_HANDLE(HPEN);
CE_DECLARE_HANDLE(HFONT);
CE_DECLARE_HANDLE(HRGN);
CE_DECLARE_HANDLE(HPALETTE);
CE_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
CE_DECLARE_HANDLE(HMENU);
CE_DECLARE_HANDLE(HRSRC);
CE_DECLARE_HANDLE(HIMAGELIST);
CE_DECLARE_HANDLE(HTREEITEM);
CE_DECLARE_HANDLE(HCERTSTORE);

// Device record layouts rely on this size: NEWCPLINFOW has hIcon at offset 16 and szName at 20.
static_assert(sizeof(HWND) == 4 && sizeof(HANDLE) == 4, "handles are 32-bit values");
static_assert(std::is_trivially_copyable_v<HWND> && std::is_trivially_copyable_v<HANDLE>);
// Giving a default constructor a body, even one that only sets zero, would break this.
static_assert(std::is_trivial_v<HWND> && std::is_trivial_v<HANDLE>,
              "records of handles may be cleared with memset");
static_assert(std::is_standard_layout_v<HWND> && std::is_standard_layout_v<HANDLE>);
static_assert(HWND{}.value == 0 && HANDLE{}.value == 0 && HANDLE(HWND{}).value == 0,
              "the empty handle is all zero");

#define INVALID_HANDLE_VALUE (HANDLE(0xFFFFFFFFu))

// Error codes.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_ACCESS 12L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER_MUTEX 288L
#define ERROR_NOACCESS 998L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_DLL_INIT_FAILED 1114L

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_TIMEOUT 1460L

#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
// The cast makes the value negative, -2147467259, so a sign test detects failure; S_FALSE is
// positive and passes as success.
#define E_FAIL ((HRESULT)0x80004005L)

// Read it straight after the failing call, before another call can replace the code.
DWORD GetLastError();
void SetLastError(DWORD error);

// The pointer makes the size depend on the host, so nLength should come from sizeof, not a fixed
// number.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define CE_FILETIME_DEFINED
// One 64-bit count in two halves. Widen the high half before shifting it by 32, and do not cast
// the record to a ULONGLONG pointer, as it is only 4-byte aligned.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// The day of the week sits between month and day, so positional initialisers must include it.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// Right and bottom lie just outside the area: {10, 10, 30, 20} is 20 wide and 10 high.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
