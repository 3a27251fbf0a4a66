/*
 * Keeps one atomic count per kind of graphics object. Counted wrappers call added and removed as
 * they take and drop references, and live copies all seven counts into a Counts that can be
 * compared with == and printed with <<.
 */
#include "d2dobjects.h"

#include <array>
#include <atomic>

namespace VSTGUI
{
namespace D2DObjects
{
namespace
{

std::array<std::atomic<size_t>, kNumKinds>& counters()
{
    // The array is a function-local static with static storage, so it starts at zero and exists on
    // first use from any file. A Kind's enumerator value is its index.
    static std::array<std::atomic<size_t>, kNumKinds> all{};
    return all;
}

size_t count(Kind kind)
{
    return counters()[static_cast<size_t>(kind)].load();
}

} // namespace

void added(Kind kind)
{
    ++counters()[static_cast<size_t>(kind)];
}

void removed(Kind kind)
{
    --counters()[static_cast<size_t>(kind)];
}

// Each kind is loaded on its own, so a snapshot taken while another thread adds or removes objects
// can mix values from before and after that change.
Counts live()
{
    Counts counts;
    counts.factories = count(Kind::Factory);
    counts.renderTargets = count(Kind::RenderTarget);
    counts.brushes = count(Kind::Brush);
    counts.bitmaps = count(Kind::Bitmap);
    counts.wicBitmaps = count(Kind::WICBitmap);
    counts.fontCollections = count(Kind::FontCollection);
    counts.fontFaces = count(Kind::FontFace);
    return counts;
}

bool Counts::operator==(const Counts& other) const
{
    return factories == other.factories && renderTargets == other.renderTargets &&
           brushes == other.brushes && bitmaps == other.bitmaps &&
           wicBitmaps == other.wicBitmaps &&
           fontCollections == other.fontCollections && fontFaces == other.fontFaces;
}

std::ostream& operator<<(std::ostream& stream, const Counts& counts)
{
    return stream << "{factories " << counts.factories << ", render targets "
                  << counts.renderTargets << ", brushes " << counts.brushes << ", bitmaps "
                  << counts.bitmaps << ", WIC bitmaps " << counts.wicBitmaps
                  << ", font collections " << counts.fontCollections
                  << ", font faces " << counts.fontFaces << "}";
}

} // namespace D2DObjects
} // namespace VSTGUI
