// The panel's colours, shared by every piece of artwork and by the UI
// description (readout text).
#pragma once

namespace Karsel
{
namespace Artwork
{
namespace Palette
{

inline constexpr unsigned kPlateTop = 0x3a3d42;
inline constexpr unsigned kPlateBottom = 0x2b2d31;
inline constexpr unsigned kHeader = 0x18191c;
inline constexpr unsigned kLegend = 0xebe5d5;
inline constexpr unsigned kLegendDim = 0xaaa598;
inline constexpr unsigned kAccent = 0xffb01a;
inline constexpr unsigned kWell = 0x08090a;
inline constexpr unsigned kButtonTop = 0x4d5056;
inline constexpr unsigned kButtonBottom = 0x303237;
inline constexpr unsigned kKnobBody = 0x1c1d20;
inline constexpr unsigned kPointer = 0xf4efe2;

} // namespace Palette
} // namespace Artwork
} // namespace Karsel
