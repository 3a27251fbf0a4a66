// The custom views' registration with the GUI library's view factory, and
// the UI-description attribute names their creators share.
#pragma once

namespace Karsel
{

// LEDMeterView
extern const char kAttrNumSegments[];
extern const char kAttrSegmentGap[];
extern const char kAttrHorizontal[];
extern const char kAttrInverted[];
extern const char kAttrReductionScheme[];
// ModeSwitch
extern const char kAttrButtonRects[];
extern const char kAttrLEDSpots[];
// CompKnob
extern const char kAttrStepCount[];
extern const char kAttrCoarseStep[];

/** Registers the creators of "LEDMeterView", "ModeSwitch" and "CompKnob"
 *  once per module, and sets the frame's default knob mode to linear on
 *  every call. Also keeps the library's Control-click reset away from the
 *  mode switch and the stepped knob, which handle that press themselves. */
void registerCustomViewCreators();

} // namespace Karsel
