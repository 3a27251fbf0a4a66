// LEDMeterView: a segmented LED meter showing the control value, lit from one
// end with a soft glow around the lit segments; and its view creator.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/crect.h"
#include "vstgui/uidescription/iviewcreator.h"

#include <cstdint>

namespace Karsel
{

/** Lit segments of the level scheme: a meter value (-72..+12 dBFS over 0..1)
 *  lights each segment below the top once it reaches that segment's lower
 *  edge (-48 dB up to 0 dB); the top segment lights above 0 dB. */
std::int32_t litSegmentsForMeterValue(float value, std::int32_t numSegments);

class LEDMeterView : public VSTGUI::CControl
{
public:
    explicit LEDMeterView(const VSTGUI::CRect& size);
    LEDMeterView(const LEDMeterView& other) = default;
    ~LEDMeterView() noexcept override = default;

    void draw(VSTGUI::CDrawContext* context) override;

    /** segment index's rectangle, in the coordinates of getViewSize() */
    VSTGUI::CRect getSegmentRect(std::int32_t index) const;
    VSTGUI::CColor getSegmentOnColor(std::int32_t index) const;
    VSTGUI::CColor getSegmentOffColor(std::int32_t index) const;
    std::int32_t getLitSegmentCount() const;

    CLASS_METHODS(LEDMeterView, CControl)

    /** More segments than any real meter has; the lit count and the drawing
     *  use at most this many, so a broken segment count cannot stall them. */
    static constexpr std::int32_t kMaxSegments = 4096;

    std::int32_t numSegments{12};
    double segmentGap{2.0};
    bool horizontal{true};
    bool inverted{false};
    bool reductionScheme{false};
    VSTGUI::CColor reductionOnColor{255, 176, 26, 255};
    VSTGUI::CColor reductionOffColor{44, 31, 8, 255};
    VSTGUI::CColor backgroundColor{0, 0, 0, 255};
    std::int32_t glowSize{3};
    std::uint8_t glowAlpha{42};
    VSTGUI::CColor lowOnColor{0, 255, 0, 255};
    VSTGUI::CColor lowOffColor{10, 42, 10, 255};
    VSTGUI::CColor midOnColor{255, 255, 0, 255};
    VSTGUI::CColor midOffColor{42, 42, 10, 255};
    VSTGUI::CColor highOnColor{255, 0, 0, 255};
    VSTGUI::CColor highOffColor{42, 10, 10, 255};

private:
    std::int32_t drawnSegments() const;
    bool isHighSegment(std::int32_t index) const;
    bool isMidSegment(std::int32_t index) const;
    VSTGUI::CColor segmentColor(std::int32_t index, bool lit) const;
};

class LEDMeterViewCreator : public VSTGUI::ViewCreatorAdapter
{
public:
    LEDMeterViewCreator();
    ~LEDMeterViewCreator() noexcept override = default;

    VSTGUI::IdStringPtr getViewName() const override;
    VSTGUI::IdStringPtr getBaseViewName() const override;
    VSTGUI::CView* create(const VSTGUI::UIAttributes& attributes,
                          const VSTGUI::IUIDescription* description) const override;
    bool apply(VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
               const VSTGUI::IUIDescription* description) const override;
    bool getAttributeNames(StringList& attributeNames) const override;
    AttrType getAttributeType(const string& attributeName) const override;
    bool getAttributeValue(VSTGUI::CView* view, const string& attributeName, string& stringValue,
                           const VSTGUI::IUIDescription* description) const override;
    VSTGUI::UTF8StringPtr getDisplayName() const override;
};

} // namespace Karsel
