// Convenience path: CControl and IControlListener live in controls/.
#pragma once

#include "controls/ccontrol.h"
#include "controls/icontrollistener.h"
