/*
 * Loads program images and libraries into processes and takes them out again. Each file-based
 * module is opened from a private copy, so two processes have separate static data, while a
 * built-in library answers from a table of exports behind the same Module record. LoadLibrary and
 * FreeLibrary count references and call DllMain around Map, MapBuiltin and Unmap; UnloadAll clears
 * what is left when a process ends. The mutex guards the lists and is let go before dlopen,
 * dlclose or DllMain, because the code they run may call the loader again.
 */
#include "platform/kernel/loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "ce/base.h"
#include "platform/crt/fold_case.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"

namespace ce {

namespace {

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorBadExeFormat = 193;
constexpr uint32_t kErrorDllInitFailed = 1114;
constexpr uint32_t kErrorNotEnoughMemory = 8;

// A path's key: case folded by the runtime's rule, "/" written as "\\".
std::u16string Folded(std::u16string_view path) {
    // Gives "/Windows/Core.dll" and "\windows\core.DLL" the same key, so lookups accept either
    // slash and any case.
    std::u16string folded = FoldCase(path);
    std::replace(folded.begin(), folded.end(), u'/', u'\\');
    return folded;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
    return Folded(a) == Folded(b);
}

std::u16string FileNameOf(const std::u16string& path) {
    auto slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::u16string ResolveModulePath(const std::u16string& name) {
    // "core.dll" becomes "\Windows\core.dll" and "Apps\core.dll" becomes "\Apps\core.dll". An
    // empty name also leaves here, so the next line can read the first character.
    if (name.find_first_of(u"\\/") == std::u16string::npos) return u"\\Windows\\" + name;
    if (name[0] != u'\\' && name[0] != u'/') return u"\\" + name;
    return name;
}

void* Module::Symbol(const char* name) const {
    if (builtin) {
        auto it = builtin->exports.find(name);
        return it == builtin->exports.end() ? nullptr : it->second;
    }
    // The library is null until dlopen has returned and again after Unmap; a lookup at those times
    // gives null.
    return library ? dlsym(library, name) : nullptr;
}

void Loader::RegisterBuiltinLibrary(const std::u16string& devicePath,
                                    std::shared_ptr<const BuiltinLibrary> library) {
    std::lock_guard lock(mutex_);
    // Replacing an entry affects later loads only: a module already mapped shares ownership of the
    // library it was given.
    builtins_[Folded(devicePath)] = std::move(library);
}

std::shared_ptr<Module> Loader::MapBuiltin(Process& process, const std::u16string& devicePath,
                                           std::shared_ptr<const BuiltinLibrary> library, uint32_t* error) {
    auto host = device_.Store().HostPath(devicePath);
    std::error_code ec;
    // A built-in library still needs its file in the object store, so deleting that file makes it
    // fail to load as a real one would. The file's content is not read.
    if (!host || !std::filesystem::is_regular_file(*host, ec)) {
        if (error) *error = kErrorModNotFound;
        return nullptr;
    }
    auto module = std::make_shared<Module>();
    module->devicePath = CanonicalPath(devicePath);
    module->process = &process;
    // With `builtin` set, `image` and `library` stay empty, and Unmap has no copy to delete and
    // nothing to close.
    module->builtin = std::move(library);
    module->handle = device_.Handles().Insert(module, process.Id());
    std::lock_guard lock(mutex_);
    modules_.push_back(module);
    return module;
}

bool Loader::Exists(const std::u16string& devicePath, uint32_t* error) {
    auto host = device_.Store().HostPath(devicePath);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) {
        if (error) *error = kErrorFileNotFound;
        return false;
    }
    // Only images of this device's own format can run.
    char magic[4] = {};
    // A file that cannot be opened or is shorter than four bytes counts as a bad format. Only the
    // ELF mark is checked here; dlopen judges the rest when the image is mapped.
    if (FILE* f = std::fopen(host->c_str(), "rb")) {
        size_t n = std::fread(magic, 1, 4, f);
        std::fclose(f);
        if (n == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') return true;
    }
    if (error) *error = kErrorBadExeFormat;
    return false;
}

std::u16string Loader::CanonicalPath(const std::u16string& devicePath) {
    auto host = device_.Store().HostPath(devicePath);
    // Falls back to the path as given when the store has no such file, so the result can be used
    // without a check.
    return host && host.info().exists ? host.info().device : devicePath;
}

std::shared_ptr<Module> Loader::Map(Process& process, const std::u16string& devicePath, bool program,
                                    uint32_t* error) {
    auto host = device_.Store().HostPath(devicePath);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) {
        // The same missing file is error 2 for a program and 126 for a library.
        if (error) *error = program ? kErrorFileNotFound : kErrorModNotFound;
        return nullptr;
    }
    auto module = std::make_shared<Module>();
    module->devicePath = CanonicalPath(devicePath);
    module->process = &process;
    module->program = program;
    {
        std::lock_guard lock(mutex_);
        // A private copy of the file gives this process an image of its own: the host
        // loader shares one image per file, the device one per process.
        auto dir = device_.ScratchFolder() / "images";
        std::filesystem::create_directories(dir, ec);
        // The process id and the counter keep copies apart even when one process loads two files
        // of the same name from different folders: with id 6094850 and counter 7, core.dll is
        // copied to "6094850-7-core.dll".
        module->image = dir / (std::to_string(process.Id()) + "-" + std::to_string(nextImage_++) + "-" +
                               Utf16ToUtf8(FileNameOf(devicePath)));
    }
    if (!std::filesystem::copy_file(*host, module->image, std::filesystem::copy_options::overwrite_existing,
                                    ec)) {
        // Whatever stopped the copy, the caller sees a lack of memory. The module has no handle
        // yet and is not listed, so dropping the record is enough.
        if (error) *error = kErrorNotEnoughMemory;
        return nullptr;
    }
    // The handle and the list entry have to exist before dlopen, since static initialisers run
    // inside it and may look up their own module.
    module->handle = device_.Handles().Insert(module, process.Id());
    {
        std::lock_guard lock(mutex_);
        modules_.push_back(module);
    }
    // Static initialisation of the image runs here, on the calling thread, as this process.
    void* library = dlopen(module->image.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "device: %s is not a module of this device: %s\n",
                     Utf16ToUtf8(devicePath).c_str(), dlerror());
        {
            std::lock_guard lock(mutex_);
            modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
        }
        device_.Handles().Close(module->handle);
        std::filesystem::remove(module->image, ec);
        if (error) *error = kErrorBadExeFormat;
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        module->library = library;
    }
    return module;
}

std::shared_ptr<Module> Loader::LoadLibrary(Process& process, const std::u16string& name, uint32_t* error) {
    std::u16string path = ResolveModulePath(name);
    // The resolved path contains a slash, so this matches the full path: with "\Apps\x.dll"
    // loaded, asking for "x.dll" still loads "\Windows\x.dll". A repeated load just adds a
    // reference and does not call DllMain.
    if (auto loaded = FindByName(process, path)) {
        std::lock_guard lock(mutex_);
        ++loaded->references;
        return loaded;
    }
    // Tested after the search above, so an injected fault hits new loads and not a library the
    // process already has.
    if (device_.Faults().Hit(fault::kLibraryLoad)) {
        if (error) *error = kErrorModNotFound;
        return nullptr;
    }
    std::shared_ptr<const BuiltinLibrary> builtin;
    {
        std::lock_guard lock(mutex_);
        if (auto it = builtins_.find(Folded(path)); it != builtins_.end()) builtin = it->second;
    }
    auto module =
        builtin ? MapBuiltin(process, path, std::move(builtin), error) : Map(process, path, false, error);
    if (!module) return nullptr;
    using Entry = int (*)(HANDLE, DWORD, LPVOID);
    // DllMain is optional. It runs without the mutex, as it may load libraries itself, and a zero
    // result undoes the mapping.
    if (auto entry = reinterpret_cast<Entry>(module->Symbol("DllMain"))) {
        if (!entry(HANDLE(module->handle), 1 /* DLL_PROCESS_ATTACH */, nullptr)) {
            Unmap(module, false);
            if (error) *error = kErrorDllInitFailed;
            return nullptr;
        }
    }
    return module;
}

bool Loader::FreeLibrary(Process& process, uint32_t handle) {
    auto module = Find(handle);
    // An unknown handle, another process's module and the program image are refused before the
    // count is touched.
    if (!module || module->process != &process || module->program) return false;
    {
        std::lock_guard lock(mutex_);
        // A count of 2 drops to 1 and the library stays; from 1 it drops to 0 and the library is
        // detached and unmapped.
        if (--module->references > 0) return true;
    }
    using Entry = int (*)(HANDLE, DWORD, LPVOID);
    if (auto entry = reinterpret_cast<Entry>(module->Symbol("DllMain")))
        entry(HANDLE(module->handle), 0 /* DLL_PROCESS_DETACH */, nullptr);
    Unmap(module, true);
    return true;
}

std::shared_ptr<Module> Loader::Find(uint32_t handle) {
    std::lock_guard lock(mutex_);
    // The shared pointer keeps the record alive for the caller even if the module is unmapped
    // meanwhile.
    for (auto& m : modules_)
        if (m->handle == handle) return m;
    return nullptr;
}

std::shared_ptr<Module> Loader::FindByName(Process& process, const std::u16string& name) {
    std::u16string path = ResolveModulePath(name);
    // Judged by the name as given, because the resolved path has a slash in every case. A bare
    // "x.dll" thus also finds "\Apps\x.dll", and the first match in load order wins.
    bool bare = name.find_first_of(u"\\/") == std::u16string::npos;
    std::lock_guard lock(mutex_);
    for (auto& m : modules_) {
        if (m->process != &process) continue;
        if (SameName(m->devicePath, path) || (bare && SameName(FileNameOf(m->devicePath), name))) return m;
    }
    return nullptr;
}

void Loader::UnloadAll(Process& process, bool runExitSteps) {
    // Works on a copy of the list, since Unmap erases from `modules_` and DllMain must run without
    // the mutex. Reference counts are ignored: the process is ending, so all its modules go.
    std::vector<std::shared_ptr<Module>> mine;
    {
        std::lock_guard lock(mutex_);
        for (auto& m : modules_)
            if (m->process == &process) mine.push_back(m);
    }
    // Libraries first, most recently loaded first, then the program image.
    std::vector<std::shared_ptr<Module>> order;
    // Program P followed by libraries A and B is unloaded as B, A, P, so a library is detached
    // before those loaded ahead of it.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        if (!(*it)->program) order.push_back(*it);
    for (auto& m : mine)
        if (m->program) order.push_back(m);
    mine.swap(order);
    using Entry = int (*)(HANDLE, DWORD, LPVOID);
    for (auto& m : mine) {
        // After a forced end DllMain is skipped, but the module is still unmapped.
        if (!m->program && runExitSteps)
            if (auto entry = reinterpret_cast<Entry>(m->Symbol("DllMain")))
                entry(HANDLE(m->handle), 0 /* DLL_PROCESS_DETACH */, nullptr);
        Unmap(m, runExitSteps);
    }
}

void Loader::Unmap(const std::shared_ptr<Module>& module, bool) {
    // Closing comes first, while the handle and the record still exist, because it can run the
    // image's static destructors. The private copy is deleted after that.
    if (module->library) dlclose(module->library);
    std::error_code ec;
    if (!module->image.empty()) std::filesystem::remove(module->image, ec);
    device_.Handles().Close(module->handle);
    std::lock_guard lock(mutex_);
    // Cleared for those who still hold the record, so that Symbol gives them null instead of
    // searching a closed library.
    module->library = nullptr;
    modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

}  // namespace ce
