// Counts of the Direct2D, DirectWrite and WIC objects the layer holds, kept
// by the layer itself: Wine's GetGuiResources always answers 0, and a
// leaked brush or render target shows nowhere else.
#pragma once

#include "../comptr.h"

#include <cstddef>
#include <ostream>

namespace VSTGUI
{
namespace D2DObjects
{

enum class Kind
{
    Factory,
    RenderTarget,
    Brush,
    Bitmap,
    WICBitmap,
    FontCollection,
    FontFace,
};
constexpr size_t kNumKinds = static_cast<size_t>(Kind::FontFace) + 1;

/** how many objects of each kind the layer holds now */
struct Counts
{
    size_t factories{0};
    size_t renderTargets{0};
    size_t brushes{0};
    size_t bitmaps{0};
    size_t wicBitmaps{0};
    size_t fontCollections{0};
    size_t fontFaces{0};

    bool operator==(const Counts& other) const;
    bool operator!=(const Counts& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& stream, const Counts& counts);

Counts live();

void added(Kind kind);
void removed(Kind kind);

/** one reference of a COM object, counted while held */
template <typename T, Kind kind> class Counted
{
public:
    Counted() = default;
    explicit Counted(COM::Ptr<T> object) : ptr(std::move(object))
    {
        if (ptr)
            added(kind);
    }
    Counted(Counted&& other) noexcept : ptr(std::move(other.ptr)) {}
    Counted& operator=(Counted&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            ptr = std::move(other.ptr);
        }
        return *this;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { reset(); }

    void reset()
    {
        if (ptr)
        {
            ptr.reset();
            removed(kind);
        }
    }

    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return static_cast<bool>(ptr); }

private:
    COM::Ptr<T> ptr;
};

} // namespace D2DObjects
} // namespace VSTGUI
