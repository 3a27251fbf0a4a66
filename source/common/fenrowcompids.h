// What the processor, the controller and the factory share that needs the
// SDK: the two class IDs and the version texts. The class IDs never change:
// hosts store them with their projects.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Karsel {

static const Steinberg::FUID kProcessorUID(0xE3CB6927, 0x95F849A0, 0x8406F740, 0x0B1E10FA);
static const Steinberg::FUID kControllerUID(0xD9C9AB76, 0x80ED4D79, 0xB4369F8D, 0x69C33F99);

#define FENROW_VERSION_STRING "1.2.0.0"
constexpr const char* kVersionString = FENROW_VERSION_STRING;
constexpr const char* kVendorName = "FENROW VST";
constexpr const char* kProcessorClassName = "FenrowCompressor";
constexpr const char* kControllerClassName = "FenrowCompressorController";

} // namespace Karsel
