// The panel background: faceplate, screws, captions, scales and the faces
// of everything the views draw on top of.
#pragma once

#include "canvas.h"

namespace Karsel
{
namespace Artwork
{

// Paints the whole background at the canvas's scale.
void paintPanel(const Canvas& canvas, const Fonts& fonts);

} // namespace Artwork
} // namespace Karsel
