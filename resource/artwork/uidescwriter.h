// The UI description, written from the panel layout.
#pragma once

#include <string>

namespace Karsel
{
namespace Artwork
{

// The whole text of fenrowcompeditor.uidesc.
std::string uiDescriptionText();

} // namespace Artwork
} // namespace Karsel
