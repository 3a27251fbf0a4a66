// Class and attribute names of the stock view creators, as UI descriptions
// write them.
#pragma once

#include "../iuidescription.h"

#include <string>

namespace VSTGUI
{
namespace UIViewCreator
{

// Class names.
static const IdStringPtr kCView = "CView";
// Class names are plain C strings of type IdStringPtr, the same type IViewCreator::getViewName and
// getBaseViewName return, so a creator can hand one of these back directly.
static const IdStringPtr kCViewContainer = "CViewContainer";
static const IdStringPtr kCControl = "CControl";
static const IdStringPtr kCParamDisplay = "CParamDisplay";
static const IdStringPtr kCTextLabel = "CTextLabel";
static const IdStringPtr kCAnimKnob = "CAnimKnob";

// Attributes used by several creators.
static const std::string kAttrClass = "class";
// Attribute names are std::string, so they can be passed straight to the UIAttributes lookups,
// which take const std::string&. Being static objects in a header, they are built separately in
// each translation unit that includes it, during static initialisation, so code running in another
// unit's static initialiser must not rely on them yet.
static const std::string kAttrTitle = "title";
static const std::string kAttrFont = "font";
static const std::string kAttrFontColor = "font-color";
static const std::string kAttrFrameColor = "frame-color";
static const std::string kAttrTextAlignment = "text-alignment";
static const std::string kAttrZoomFactor = "zoom-factor";

// CView.
static const std::string kAttrOrigin = "origin";
static const std::string kAttrSize = "size";
static const std::string kAttrTransparent = "transparent";
static const std::string kAttrMouseEnabled = "mouse-enabled";
static const std::string kAttrWantsFocus = "wants-focus";
static const std::string kAttrBitmap = "bitmap";
static const std::string kAttrDisabledBitmap = "disabled-bitmap";
static const std::string kAttrOpacity = "opacity";
static const std::string kAttrCustomViewName = "custom-view-name";

// CViewContainer.
static const std::string kAttrBackgroundColor = "background-color";
static const std::string kAttrBackgroundColorDrawStyle = "background-color-draw-style";

// CControl.
static const std::string kAttrControlTag = "control-tag";
// Names are matched as exact texts, case included: "Min-Value" would not find the entry
// kAttrMinValue names.
static const std::string kAttrDefaultValue = "default-value";
static const std::string kAttrMinValue = "min-value";
static const std::string kAttrMaxValue = "max-value";
static const std::string kAttrWheelIncValue = "wheel-inc-value";
static const std::string kAttrBackgroundOffset = "background-offset";

// CParamDisplay.
static const std::string kAttrBackColor = "back-color";
static const std::string kAttrStyleNoFrame = "style-no-frame";
static const std::string kAttrStyleNoDraw = "style-no-draw";
static const std::string kAttrStyleNoText = "style-no-text";
static const std::string kAttrValuePrecision = "value-precision";

// Knobs.
static const std::string kAttrAngleStart = "angle-start";
static const std::string kAttrAngleRange = "angle-range";
static const std::string kAttrValueInset = "value-inset";
static const std::string kAttrHeightOfOneImage = "height-of-one-image";
static const std::string kAttrSubPixmaps = "sub-pixmaps";
static const std::string kAttrInverseBitmap = "inverse-bitmap";

} // namespace UIViewCreator
} // namespace VSTGUI
