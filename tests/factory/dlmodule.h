// A module opened with dlopen for one test, closed again at its end.
#pragma once

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

class DlModule
{
public:
    explicit DlModule(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(handle, nullptr) << dlerror();
    }
    ~DlModule()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    DlModule(const DlModule&) = delete;
    DlModule& operator=(const DlModule&) = delete;

    template <typename F> F symbol(const char* name) const
    {
        void* address = handle != nullptr ? dlsym(handle, name) : nullptr;
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }

    void* handle;
};
