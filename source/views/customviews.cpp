#include "customviews.h"

#include "compknob.h"
#include "ledmeterview.h"
#include "modeswitch.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/events.h"

namespace Karsel
{

const char kAttrNumSegments[] = "num-segments";
const char kAttrSegmentGap[] = "segment-gap";
const char kAttrHorizontal[] = "horizontal";
const char kAttrInverted[] = "inverted";
const char kAttrReductionScheme[] = "reduction-scheme";
const char kAttrButtonRects[] = "button-rects";
const char kAttrLEDSpots[] = "led-spots";
const char kAttrStepCount[] = "step-count";
const char kAttrCoarseStep[] = "coarse-step";

namespace
{

using VSTGUI::CControl;

// The library's reset check as it was before ours took its place.
CControl::CheckDefaultValueEventFuncT libraryResetCheck;

// The switch treats a Control-press as any press and the knob resets with a
// gesture of its own (also when already at the default), so the library's
// reset, which runs before a control's own handlers, must not take their
// presses. Every other control keeps the library's rule.
bool customViewsHandleTheirOwnReset(CControl* control, VSTGUI::MouseDownEvent& event)
{
    if (dynamic_cast<ModeSwitch*>(control) || dynamic_cast<CompKnob*>(control))
        return false;
    return libraryResetCheck ? libraryResetCheck(control, event) : false;
}

bool installResetCheck()
{
    libraryResetCheck = CControl::CheckDefaultValueEventFunc;
    CControl::CheckDefaultValueEventFunc = customViewsHandleTheirOwnReset;
    return true;
}

} // namespace

void registerCustomViewCreators()
{
    // Each creator registers itself when it is made; made once, kept until
    // the module goes.
    static const LEDMeterViewCreator ledMeterViewCreator;
    static const ModeSwitchCreator modeSwitchCreator;
    static const CompKnobCreator compKnobCreator;
    static const bool resetCheckInstalled = installResetCheck();
    (void)resetCheckInstalled;

    VSTGUI::CFrame::kDefaultKnobMode = VSTGUI::kLinearMode;
}

} // namespace Karsel
