// Scale factors carried in names: a bitmap file "knob#2x.png" (or
// "knob_2x.png") holds the 2x pixels of the picture, and a bitmap entry
// "knob#2x" (or "knob_2x") is a representation of the entry "knob".
#pragma once

#include <string>

namespace VSTGUI
{
namespace Detail
{

// The scale a file name gives before its extension ("#2x.", "_1.5x."); false
// when it names none or not a positive number.
bool decodeScaleFactorFromName(const std::string& fileName, double& scaleFactor);

// The entry name without its scale suffix ("knob#2x" gives "knob"); empty
// when the name carries none.
std::string removeScaleFactorFromName(const std::string& name);

} // namespace Detail
} // namespace VSTGUI
