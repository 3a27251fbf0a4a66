// An optional value: VSTGUI's name for what the standard library now has.
#pragma once

#include <optional>

namespace VSTGUI
{

template <typename T> using Optional = std::optional<T>;

} // namespace VSTGUI
