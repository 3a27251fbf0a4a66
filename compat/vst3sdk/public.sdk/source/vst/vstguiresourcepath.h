// Not part of the SDK: the resource folder the GUI initialiser gives the
// GUI library, derived from the module file's path.
#pragma once

#include <optional>
#include <string>

namespace Steinberg
{
namespace Vst
{

// The module path cut at its last separator twice (dropping the file name
// and the platform folder that holds it) with the separator and "Resources"
// appended: in a bundle, "X.vst3/Contents/x86_64-linux/X.so" gives
// "X.vst3/Contents/Resources", and on Windows, whose separator is the
// backslash, "X.vst3\Contents\x86_64-win\X.vst3" gives
// "X.vst3\Contents\Resources". Nothing for a path with fewer than two
// separators.
std::optional<std::string> resourcePathFromModulePath(const std::string& modulePath);

} // namespace Vst
} // namespace Steinberg
