// Library start-up and shut-down, called once by the module that uses it.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

/** initialises the library with the module's instance handle */
void init(PlatformInstanceHandle instance);
/** releases what init created */
void exit();

} // namespace VSTGUI
