// Holds one reference of a COM object and releases it when it goes.
#pragma once

#include <utility>

namespace VSTGUI
{
namespace COM
{

template <typename T> class Ptr
{
public:
    Ptr() = default;
    Ptr(const Ptr& other) : ptr(other.ptr)
    {
        if (ptr)
            ptr->AddRef();
    }
    Ptr(Ptr&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept
    {
        std::swap(ptr, other.ptr);
        return *this;
    }

    void reset()
    {
        if (ptr)
            ptr->Release();
        ptr = nullptr;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    /** for out-parameters of COM calls: drops the held reference and takes
     *  the one the call hands back */
    T** adoptPtr()
    {
        reset();
        return &ptr;
    }

    template <typename S> friend Ptr<S> adopt(S* ptr);
    template <typename S> friend Ptr<S> share(S* ptr);

private:
    explicit Ptr(T* ptr) : ptr(ptr) {}

    T* ptr{nullptr};
};

/** takes over the reference the caller holds */
template <typename S> Ptr<S> adopt(S* ptr)
{
    return Ptr<S>(ptr);
}

/** adds a reference of its own */
template <typename S> Ptr<S> share(S* ptr)
{
    if (ptr)
        ptr->AddRef();
    return Ptr<S>(ptr);
}

} // namespace COM
} // namespace VSTGUI
