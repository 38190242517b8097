// The C runtime's stdio on device paths: _wfopen gives a host FILE* (glibc's fopencookie)
// whose reads and writes go to a file of the object store, in text mode with CR LF line ends.
// Wide text is written and read as UTF-8.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ce/crt.h"
#include "ce/files.h"
#include "platform/crt/wformat.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/registry/text_codec.h"

namespace ce {

namespace {

struct Mode {
    DWORD access = 0;
    DWORD disposition = 0;
    bool append = false;
    bool text = true;
    const char* hostMode = nullptr;
};

// "r", "w" or "a", then optionally "+", with "t", "b" and the runtime's commit flags "c"
// and "n" in any order after the first letter.
bool ParseMode(std::u16string_view text, Mode* mode) {
    if (text.empty()) return false;
    bool plus = false, binarySeen = false, textSeen = false;
    for (char16_t c : text.substr(1)) {
        switch (c) {
            case u'+':
                if (plus) return false;
                plus = true;
                break;
            case u'b':
                binarySeen = true;
                break;
            case u't':
                textSeen = true;
                break;
            case u'c':
            case u'n':
                break;
            default:
                return false;
        }
    }
    if (binarySeen && textSeen) return false;
    mode->text = !binarySeen;
    mode->append = false;
    switch (text[0]) {
        case u'r':
            mode->access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
            mode->disposition = OPEN_EXISTING;
            mode->hostMode = plus ? "r+" : "r";
            return true;
        case u'w':
            mode->access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
            mode->disposition = CREATE_ALWAYS;
            mode->hostMode = plus ? "w+" : "w";
            return true;
        case u'a':
            mode->access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
            mode->disposition = OPEN_ALWAYS;
            mode->append = true;
            mode->hostMode = plus ? "a+" : "a";
            return true;
        default:
            return false;
    }
}

int ErrnoFromError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
            return ENOMEM;
        default:
            return EACCES;
    }
}

// The stream's state behind glibc's FILE.
struct Stream {
    std::shared_ptr<StoreFile> file;
    bool text = true;
    int lookahead = -1;  // a byte read past a CR at the end of a read, not yet given out
};

ssize_t ReadRaw(Stream& s, char* buffer, size_t size) {
    DWORD got = 0;
    if (s.file->Read(buffer, static_cast<DWORD>(size), &got) != ERROR_SUCCESS) {
        errno = EIO;
        return -1;
    }
    return got;
}

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    Stream& s = *static_cast<Stream*>(cookie);
    if (!s.text) return ReadRaw(s, buffer, size);
    if (size == 0) return 0;
    // CR LF becomes LF, so what is read never outgrows the buffer.
    std::vector<char> raw(size);
    size_t have = 0;
    if (s.lookahead >= 0) {
        raw[have++] = static_cast<char>(s.lookahead);
        s.lookahead = -1;
    }
    const ssize_t n = ReadRaw(s, raw.data() + have, size - have);
    if (n < 0) return -1;
    have += static_cast<size_t>(n);
    size_t out = 0;
    for (size_t i = 0; i < have; ++i) {
        if (raw[i] != '\r') {
            buffer[out++] = raw[i];
        } else if (i + 1 < have) {
            if (raw[i + 1] == '\n') ++i;
            buffer[out++] = raw[i];
        } else {
            char next = 0;
            const ssize_t m = ReadRaw(s, &next, 1);
            if (m < 0) return -1;
            if (m == 1 && next == '\n') {
                buffer[out++] = '\n';
            } else {
                buffer[out++] = '\r';
                if (m == 1) s.lookahead = static_cast<unsigned char>(next);
            }
        }
    }
    return static_cast<ssize_t>(out);
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    Stream& s = *static_cast<Stream*>(cookie);
    std::string translated;
    const char* bytes = buffer;
    size_t count = size;
    if (s.text) {
        translated.reserve(size + size / 8);
        for (size_t i = 0; i < size; ++i) {
            if (buffer[i] == '\n') translated += '\r';
            translated += buffer[i];
        }
        bytes = translated.data();
        count = translated.size();
    }
    DWORD written = 0;
    if (s.file->Write(bytes, static_cast<DWORD>(count), &written) != ERROR_SUCCESS || written != count) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
    Stream& s = *static_cast<Stream*>(cookie);
    // Positions are bytes of the file; a byte held back after a CR is given back first.
    if (s.lookahead >= 0) {
        s.file->Seek(-1, FILE_CURRENT, nullptr);
        s.lookahead = -1;
    }
    const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    uint64_t position = 0;
    if (s.file->Seek(*offset, method, &position) != ERROR_SUCCESS) {
        errno = EINVAL;
        return -1;
    }
    *offset = static_cast<off64_t>(position);
    return 0;
}

int StreamClose(void* cookie) {
    delete static_cast<Stream*>(cookie);
    return 0;
}

bool WriteUtf8(FILE* stream, std::u16string_view text) {
    const std::string bytes = regtext::ToUtf8(text);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// The number of UTF-8 bytes a sequence starting with `lead` has; 0 when it cannot start one.
int SequenceLength(int lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

}  // namespace ce

FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode) {
    ce::Mode parsed;
    if (!fileName || !mode || !ce::ParseMode(mode, &parsed)) {
        errno = EINVAL;
        return nullptr;
    }
    ce::Device& device = ce::Device::Current();
    if (device.Faults().Hit(ce::fault::kFileOpen)) {
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    // The runtime opens files shared for reading and writing.
    ce::OpenRequest request{parsed.access, FILE_SHARE_READ | FILE_SHARE_WRITE, parsed.disposition, 0};
    std::shared_ptr<ce::StoreFile> file;
    bool existed = false;
    if (DWORD error = device.Store().Open(fileName, request, &file, &existed)) {
        SetLastError(error);
        errno = ce::ErrnoFromError(error);
        return nullptr;
    }
    file->SetAppend(parsed.append);
    auto* stream = new ce::Stream{std::move(file), parsed.text};
    cookie_io_functions_t functions{ce::StreamRead, ce::StreamWrite, ce::StreamSeek, ce::StreamClose};
    FILE* f = fopencookie(stream, parsed.hostMode, functions);
    if (!f) {
        delete stream;
        errno = ENOMEM;
    }
    return f;
}

int vfwprintf(FILE* stream, const WCHAR* format, va_list args) {
    if (!stream || !format) {
        errno = EINVAL;
        return -1;
    }
    // Written as it is formatted, so a huge width costs time, not memory; a surrogate pair
    // split between two chunks is joined before it is encoded.
    bool ok = true;
    std::u16string pending;
    const size_t count = ce::FormatWideTo(
        [&](std::u16string_view chunk) {
            pending += chunk;
            size_t keep = pending.back() >= 0xD800 && pending.back() <= 0xDBFF ? 1 : 0;
            ok = ok && ce::WriteUtf8(stream, std::u16string_view(pending).substr(0, pending.size() - keep));
            pending.erase(0, pending.size() - keep);
        },
        format, args);
    ok = ok && ce::WriteUtf8(stream, pending);
    return ok ? static_cast<int>(count) : -1;
}

int fwprintf(FILE* stream, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = vfwprintf(stream, format, args);
    va_end(args);
    return written;
}

int fputws(const WCHAR* text, FILE* stream) {
    if (!stream || !text) {
        errno = EINVAL;
        return -1;
    }
    return ce::WriteUtf8(stream, text) ? 0 : -1;
}

WCHAR* fgetws(WCHAR* buffer, int count, FILE* stream) {
    if (!buffer || !stream || count <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    int used = 0;
    flockfile(stream);
    while (used < count - 1) {
        const int lead = getc_unlocked(stream);
        if (lead == EOF) break;
        // Gather one UTF-8 sequence; a byte that is not UTF-8 stands for itself (Latin-1),
        // so text written by other means still reads back without loss.
        unsigned char bytes[4] = {static_cast<unsigned char>(lead)};
        int length = ce::SequenceLength(lead), have = 1;
        while (have < length) {
            const int next = getc_unlocked(stream);
            if (next == EOF || (next & 0xC0) != 0x80) {
                if (next != EOF) ungetc(next, stream);
                break;
            }
            bytes[have++] = static_cast<unsigned char>(next);
        }
        std::u16string units;
        auto decoded = have == length && length > 0
                           ? ce::regtext::FromUtf8(std::string_view(reinterpret_cast<char*>(bytes), have))
                           : std::nullopt;
        if (decoded) {
            units = *decoded;
        } else {
            for (int i = 0; i < have; ++i) units += static_cast<char16_t>(bytes[i]);
        }
        if (used + static_cast<int>(units.size()) > count - 1) {
            for (int i = have - 1; i >= 0; --i) ungetc(bytes[i], stream);  // read it next time
            break;
        }
        for (char16_t u : units) buffer[used++] = u;
        if (lead == '\n') break;
    }
    funlockfile(stream);
    if (used == 0) return nullptr;
    buffer[used] = 0;
    return buffer;
}
