// Steinberg::Vst::VSTGUIEditor: the plug-in view that hosts a VSTGUI frame.
// The class itself comes with the editor binding; this file's source also
// holds the module's GUI start-up and shut-down (vstguieditor.cpp).
#pragma once

#include "public.sdk/source/common/pluginview.h"
