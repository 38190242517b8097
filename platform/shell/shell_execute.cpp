// ShellExecuteEx: a program starts as a new process without waiting; any other file opens
// with the program its type is associated with in HKEY_CLASSES_ROOT. Every call is traced as
// a "launch" event. Nothing is ever handed to a shell of the host.
#include <string>

#include "ce/shell.h"
#include "platform/crt/fold_case.h"
#include "platform/filesys/device_path.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/file_association.h"

using namespace ce;

namespace {

// hInstApp on success: any value above 32 says so; 42 is the one programs are used to.
constexpr uint32_t kLaunched = 42;

std::u16string Text(LPCWSTR s) {
    std::u16string out;
    if (s)
        while (*s) out.push_back(*s++);
    return out;
}

std::u16string Unquoted(std::u16string s) {
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
    return s;
}

// ".html" of "\My Documents\page.html"; empty when the last name has none.
std::u16string ExtensionOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// hInstApp for an error code, as ShellExecute reports it.
uint32_t ShellError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return SE_ERR_FNF;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
            return SE_ERR_PNF;
        case ERROR_ACCESS_DENIED:
            return SE_ERR_ACCESSDENIED;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return SE_ERR_OOM;
        case ERROR_SHARING_VIOLATION:
            return SE_ERR_SHARE;
        case ERROR_NO_ASSOCIATION:
            return SE_ERR_NOASSOC;
        case ERROR_BAD_EXE_FORMAT:
            return ERROR_BAD_FORMAT;
        default:
            return error < 32 ? error : SE_ERR_FNF;
    }
}

// The device path a caller's file names. There is no current folder on the device: a bare
// name is looked for in \Windows (as the loader does), a relative path starts at lpDirectory
// or at the root. Then ".." and "/" are resolved by the object store's rules, which refuse a
// path that would climb out of the store.
DWORD ResolvePath(const std::u16string& file, const std::u16string& directory, std::u16string* out) {
    std::u16string path = file;
    bool rooted = !path.empty() && (path[0] == u'\\' || path[0] == u'/');
    if (!rooted && !directory.empty())
        path = directory + u"\\" + path;
    else if (!rooted && path.find_first_of(u"\\/") == std::u16string::npos)
        path = u"\\Windows\\" + path;
    std::vector<std::u16string> names;
    if (DWORD error = SplitDevicePath(path, &names)) return error;
    if (names.empty()) return ERROR_ACCESS_DENIED;  // the root itself is not something to run
    *out = JoinDevicePath(names);
    return ERROR_SUCCESS;
}

struct Outcome {
    DWORD error = ERROR_SUCCESS;
    std::u16string program;  // what was started
    std::u16string commandLine;
    std::shared_ptr<Process> process;
};

Outcome Failed(DWORD error) {
    Outcome o;
    o.error = error;
    return o;
}

Outcome Start(const std::u16string& program, const std::u16string& commandLine) {
    Outcome o;
    o.program = program;
    o.commandLine = commandLine;
    uint32_t error = 0;
    o.process = Device::Current().Processes().StartProgram(program, commandLine, &error);
    if (!o.process) o.error = error ? error : ERROR_BAD_EXE_FORMAT;
    return o;
}

Outcome Execute(const SHELLEXECUTEINFOW& info) {
    Device& device = Device::Current();
    std::u16string file = Unquoted(Text(info.lpFile));
    std::u16string verb = Text(info.lpVerb);
    if (verb.empty()) verb = u"open";
    std::u16string parameters = Text(info.lpParameters);
    if (file.empty()) return Failed(ERROR_FILE_NOT_FOUND);

    std::u16string path;
    if (DWORD error = ResolvePath(file, Unquoted(Text(info.lpDirectory)), &path)) return Failed(error);
    bool builtin = device.Processes().IsBuiltin(path);
    bool directory = false;
    if (!builtin) {
        HostPathResult where = device.Store().HostPath(path);
        if (!where) return Failed(where.error());
        if (!where.info().exists)
            return Failed(where.info().parentExists ? DWORD(ERROR_FILE_NOT_FOUND)
                                                    : DWORD(ERROR_PATH_NOT_FOUND));
        path = where.info().device;  // as the store spells it
        directory = where.info().directory;
    }

    // A program runs itself; only "open" means anything for it.
    bool program = builtin || (!directory && EndsWithNoCase(path, u".exe"));
    if (program && !(info.fMask & SEE_MASK_CLASSNAME)) {
        if (!EqualsNoCase(verb, u"open")) return Failed(ERROR_NO_ASSOCIATION);
        return Start(path, parameters);
    }

    std::u16string type = directory ? u"Folder" : ExtensionOf(path);
    if ((info.fMask & SEE_MASK_CLASSKEY) == SEE_MASK_CLASSNAME && info.lpClass && *info.lpClass)
        type = Text(info.lpClass);
    std::u16string command;
    if (DWORD error = FindAssociation(type, verb, &command)) return Failed(error);
    ShellCommand run = ExpandCommand(command, path, parameters);
    if (run.program.empty()) return Failed(ERROR_NO_ASSOCIATION);
    std::u16string programPath;
    if (DWORD error = ResolvePath(run.program, {}, &programPath)) return Failed(error);
    return Start(programPath, run.arguments);
}

void TraceLaunch(const SHELLEXECUTEINFOW* info, const Outcome& o) {
    std::u16string file = info ? Text(info->lpFile) : u"";
    std::u16string parameters = info ? Text(info->lpParameters) : u"";
    std::vector<TraceField> fields{{"file", std::u16string_view(file)},
                                   {"params", std::u16string_view(parameters)},
                                   {"ok", o.error == ERROR_SUCCESS}};
    if (o.error == ERROR_SUCCESS) {
        fields.emplace_back("program", std::u16string_view(o.program));
        fields.emplace_back("commandLine", std::u16string_view(o.commandLine));
        fields.emplace_back("pid", o.process->Id());
    } else {
        fields.emplace_back("error", static_cast<int64_t>(o.error));
    }
    Device::Current().TraceLog().Record("launch", std::move(fields));
}

}  // namespace

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        // A record of another size cannot be read safely: only the error is reported.
        TraceLaunch(nullptr, Failed(ERROR_INVALID_PARAMETER));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    Outcome o = Execute(*info);
    TraceLaunch(info, o);
    if (o.error != ERROR_SUCCESS) {
        info->hInstApp = HINSTANCE(ShellError(o.error));
        SetLastError(o.error);
        return FALSE;
    }
    info->hInstApp = HINSTANCE(kLaunched);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = HANDLE(Device::Current().Handles().Insert(o.process, ce::CurrentProcessId()));
    return TRUE;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    return ShellExecuteExW(info);
}
