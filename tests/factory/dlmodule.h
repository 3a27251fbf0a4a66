// A module loaded as a host loads it (dlopen, on Windows LoadLibraryW) for
// one test, and unloaded again at its end.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

#include <gtest/gtest.h>

class DlModule
{
public:
    explicit DlModule(const std::string& path) : handle(open(path))
    {
        EXPECT_NE(handle, nullptr) << path << ": " << lastError();
    }
    ~DlModule()
    {
        if (handle != nullptr)
            close(handle);
    }
    DlModule(const DlModule&) = delete;
    DlModule& operator=(const DlModule&) = delete;

    template <typename F> F symbol(const char* name) const
    {
        void* address = handle != nullptr ? find(handle, name) : nullptr;
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }

    // An exported function's address in a module, null when it has none.
    static void* find(void* module, const char* name)
    {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
        return dlsym(module, name);
#endif
    }

    void* handle;

private:
#if defined(_WIN32)
    static void* open(const std::string& path)
    {
        // Test paths are ASCII.
        return LoadLibraryW(std::wstring(path.begin(), path.end()).c_str());
    }
    static void close(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
    static std::string lastError() { return "error " + std::to_string(GetLastError()); }
#else
    static void* open(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
    static void close(void* module) { dlclose(module); }
    static std::string lastError()
    {
        const char* error = dlerror();
        return error != nullptr ? error : "";
    }
#endif
};
