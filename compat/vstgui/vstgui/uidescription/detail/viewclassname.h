// The UI-description class name each factory-made view was created under,
// so the factory can find the view's creators again later.
#pragma once

#include "../../lib/vstguifwd.h"

namespace VSTGUI
{
namespace Detail
{

void setViewClassName(CView* view, IdStringPtr className);
// Null for a view the factory did not make (or after it was deleted).
IdStringPtr getViewClassName(const CView* view);

} // namespace Detail
} // namespace VSTGUI
