// Base types of the GUI library: integer and coordinate types, reference
// counting and the shared pointer used for every view, bitmap and font.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#ifndef VSTGUI_ENABLE_DEPRECATED_METHODS
#define VSTGUI_ENABLE_DEPRECATED_METHODS 1
#endif

#define vstgui_assert(x, ...) assert(x)

// Copy helpers as the library spells them in view classes: a class with
// CLASS_METHODS copies itself, one with CLASS_METHODS_NOCOPY cannot be copied,
// and CLASS_METHODS_VIRTUAL leaves the copy to every concrete subclass.
#define CLASS_METHODS(name, parent)                                                                \
    CBaseObject* newCopy() const override                                                          \
    {                                                                                              \
        return new name(*this);                                                                    \
    }
#define CLASS_METHODS_NOCOPY(name, parent)                                                         \
    CBaseObject* newCopy() const override                                                          \
    {                                                                                              \
        return nullptr;                                                                            \
    }
#define CLASS_METHODS_VIRTUAL(name, parent) CBaseObject* newCopy() const override = 0;

namespace VSTGUI
{

using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

using CCoord = double;
using UTF8StringPtr = const char*;
using UTF8StringBuffer = char*;
using IdStringPtr = const char*;

enum CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1
};

//------------------------------------------------------------------------
/** Reference counting interface: remember adds a reference, forget drops
 *  one and destroys the object when none is left. */
class IReference
{
public:
    virtual ~IReference() noexcept = default;
    virtual void remember() = 0;
    virtual void forget() = 0;
};

//------------------------------------------------------------------------
/** Reference counter starting at one reference, owned by the creator. */
template <typename T> class ReferenceCounted : virtual public IReference
{
public:
    ReferenceCounted() = default;
    ~ReferenceCounted() noexcept override = default;
    // A copy is a new object with its own single reference.
    ReferenceCounted(const ReferenceCounted&) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }

    void remember() override { ++nbReference; }
    void forget() override
    {
        if (--nbReference == 0)
        {
            beforeDelete();
            delete this;
        }
    }
    int32_t getNbReference() const { return nbReference; }

    /** called once right before the object is destroyed */
    virtual void beforeDelete() {}

private:
    T nbReference{1};
};

using NonAtomicReferenceCounted = ReferenceCounted<int32_t>;
using AtomicReferenceCounted = ReferenceCounted<std::atomic<int32_t>>;

//------------------------------------------------------------------------
/** Base object of views and other library objects. */
class CBaseObject : public NonAtomicReferenceCounted
{
public:
    CBaseObject() = default;
    ~CBaseObject() noexcept override = default;
    CBaseObject(const CBaseObject&) : NonAtomicReferenceCounted() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }

    virtual CMessageResult notify(CBaseObject* /*sender*/, IdStringPtr /*message*/)
    {
        return kMessageUnknown;
    }

    /** a new object copied from this one (owned by the caller), or null */
    virtual CBaseObject* newCopy() const { return nullptr; }
};

//------------------------------------------------------------------------
/** Smart pointer holding one reference of an IReference object. */
template <class I> class SharedPointer
{
public:
    SharedPointer() noexcept = default;
    SharedPointer(I* ptr, bool remember = true) noexcept : ptr(ptr)
    {
        if (ptr && remember)
            ptr->remember();
    }
    SharedPointer(const SharedPointer& other) noexcept : SharedPointer(other.ptr) {}
    template <class T>
    SharedPointer(const SharedPointer<T>& other) noexcept : SharedPointer(other.get())
    {
    }
    SharedPointer(SharedPointer&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    template <class T> SharedPointer(SharedPointer<T>&& other) noexcept : ptr(other.take()) {}
    ~SharedPointer() noexcept
    {
        if (ptr)
            ptr->forget();
    }

    SharedPointer& operator=(I* newPtr) noexcept
    {
        if (newPtr != ptr)
        {
            if (newPtr)
                newPtr->remember();
            auto old = ptr;
            ptr = newPtr;
            if (old)
                old->forget();
        }
        return *this;
    }
    SharedPointer& operator=(const SharedPointer& other) noexcept { return *this = other.ptr; }
    template <class T> SharedPointer& operator=(const SharedPointer<T>& other) noexcept
    {
        return *this = other.get();
    }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        if (this != &other)
        {
            auto old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->forget();
        }
        return *this;
    }

    bool operator==(const I* other) const noexcept { return ptr == other; }
    bool operator!=(const I* other) const noexcept { return ptr != other; }
    bool operator==(I* other) const noexcept { return ptr == other; }
    bool operator!=(I* other) const noexcept { return ptr != other; }
    bool operator==(std::nullptr_t) const noexcept { return ptr == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return ptr != nullptr; }
    bool operator==(const SharedPointer& other) const noexcept { return ptr == other.ptr; }
    bool operator!=(const SharedPointer& other) const noexcept { return ptr != other.ptr; }

    operator I*() const noexcept { return ptr; }
    I* operator->() const noexcept { return ptr; }
    I* get() const noexcept { return ptr; }

    template <class T> T* cast() const { return dynamic_cast<T*>(ptr); }

    /** hands the reference over to the caller */
    I* take() noexcept
    {
        auto p = ptr;
        ptr = nullptr;
        return p;
    }

private:
    I* ptr{nullptr};
};

/** wraps a pointer that already carries the reference to keep */
template <class I> inline SharedPointer<I> owned(I* p)
{
    return SharedPointer<I>(p, false);
}

/** wraps a pointer and adds a reference of its own */
template <class I> inline SharedPointer<I> shared(I* p)
{
    return SharedPointer<I>(p, true);
}

/** creates an object whose only reference the returned pointer holds */
template <class I, typename... Args> inline SharedPointer<I> makeOwned(Args&&... args)
{
    return SharedPointer<I>(new I(std::forward<Args>(args)...), false);
}

} // namespace VSTGUI
