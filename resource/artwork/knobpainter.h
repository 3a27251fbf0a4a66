// The gain knob's filmstrip: one frame per step, stacked top to bottom.
#pragma once

#include "canvas.h"

namespace Karsel
{
namespace Artwork
{

// The canvas is one frame wide and kKnobSteps frames high.
void paintKnobStrip(const Canvas& canvas);

} // namespace Artwork
} // namespace Karsel
