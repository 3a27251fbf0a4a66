// The GUI test bundle's shared facts: class IDs, parameter IDs and what the
// event probe view reports through its parameter.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace Karsel
{
namespace GuiTest
{

static const Steinberg::FUID kProcessorUID(0x6d1a2b3c, 0x44e54f60, 0x8a7b9c0d, 0x1e2f3a4b);
static const Steinberg::FUID kControllerUID(0x7e2b3c4d, 0x55f65071, 0x9b8cad1e, 0x2f3a4b5c);

enum : Steinberg::Vst::ParamID
{
    kParamGain = 0,  // a knob the user edits
    kParamLevel = 1, // read-only: the processor's input peak, sent as an output parameter
    kParamProbe = 2, // the last event the probe view saw (see ProbeCode)
    kParamMenu = 3,  // the last context-menu action that ran
};

// What the probe view reports: the code divided by kProbeScale.
enum ProbeCode
{
    kProbeNone = 0,
    kProbeSingleClick = 1,
    kProbeDoubleClick = 2,
    kProbeWheelUp = 3,
    kProbeWheelDown = 4,
    kProbeWheelLeft = 5,
    kProbeWheelRight = 6,
    kProbeKey = 7,
    // A legacy mouse call with kButton4 or kButton5 set: the wheel leaked
    // through as buttons.
    kProbeWheelAsButton = 8,
};
constexpr double kProbeScale = 16.0;

// What the context menu's items set kParamMenu to.
constexpr double kMenuFirst = 0.25;
constexpr double kMenuSecond = 0.5;
constexpr double kMenuNested = 0.75;

} // namespace GuiTest
} // namespace Karsel
