// The loader: maps program and library modules from the object store, one private image
// per process, so two instances of a program never share globals.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/resources.h"

namespace ce {

class Device;
class Process;

// A library of the system image: its code is part of the platform, so nothing is mapped and
// its exports are the platform's own functions. Its file in \Windows is the ROM entry that
// directory listings show; the library loads only while that entry exists.
struct BuiltinLibrary {
    std::map<std::string, void*> exports;
};

class Module : public KernelObject {
public:
    const char* Kind() const override { return "module"; }

    std::u16string devicePath;
    std::filesystem::path image;  // the private copy that is mapped
    void* library = nullptr;      // the host loader's handle
    uint32_t handle = 0;          // HMODULE / HINSTANCE value
    Process* process = nullptr;
    bool program = false;
    int references = 1;
    std::shared_ptr<const BuiltinLibrary> builtin;  // set for a library of the system image
    // Its compiled resources, parsed on first use.
    mutable ModuleResources resources;

    void* Symbol(const char* name) const;
};

class Loader {
public:
    explicit Loader(Device& device) : device_(device) {}

    // Maps a module for `process`; static initialisation runs on the calling thread.
    std::shared_ptr<Module> Map(Process& process, const std::u16string& devicePath, bool program,
                                uint32_t* error);
    // LoadLibraryW: a bare file name resolves in \Windows; a loaded module gains a reference.
    std::shared_ptr<Module> LoadLibrary(Process& process, const std::u16string& name, uint32_t* error);
    bool FreeLibrary(Process& process, uint32_t handle);
    // Makes the library at `devicePath` one of the system image (see BuiltinLibrary).
    void RegisterBuiltinLibrary(const std::u16string& devicePath,
                                std::shared_ptr<const BuiltinLibrary> library);
    std::shared_ptr<Module> Find(uint32_t handle);
    // True when a runnable module file is at the device path; otherwise sets the error.
    bool Exists(const std::u16string& devicePath, uint32_t* error);
    // The path as the store spells the existing file.
    std::u16string CanonicalPath(const std::u16string& devicePath);
    std::shared_ptr<Module> FindByName(Process& process, const std::u16string& name);
    // Unloads every module of the process; exit steps run only on a normal exit.
    void UnloadAll(Process& process, bool runExitSteps);

private:
    void Unmap(const std::shared_ptr<Module>& module, bool runExitSteps);
    std::shared_ptr<Module> MapBuiltin(Process& process, const std::u16string& devicePath,
                                       std::shared_ptr<const BuiltinLibrary> library, uint32_t* error);

    Device& device_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Module>> modules_;
    std::map<std::u16string, std::shared_ptr<const BuiltinLibrary>> builtins_;  // by folded path
    uint32_t nextImage_ = 1;
};

// "\Windows\" + name for a bare file name; the name itself otherwise.
std::u16string ResolveModulePath(const std::u16string& name);

}  // namespace ce
