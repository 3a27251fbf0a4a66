// ModeSwitch: three buttons with indicator LEDs selecting the timing mode
// (button i stands for the normalised value i * 0.5); and its view creator.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/crect.h"
#include "vstgui/uidescription/iviewcreator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Karsel
{

/** An LED's circle: centre and radius, in the view's own coordinates. */
struct LEDSpot
{
    double x{0.};
    double y{0.};
    double radius{0.};
};

class ModeSwitch : public VSTGUI::CControl
{
public:
    explicit ModeSwitch(const VSTGUI::CRect& size);
    ModeSwitch(const ModeSwitch& other) = default;
    ~ModeSwitch() noexcept override = default;

    /** button rectangles from groups of (left, top, right, bottom) */
    void setButtonRects(const std::string& text);
    /** LED circles from groups of (x, y, radius) */
    void setLEDSpots(const std::string& text);
    /** the mode the value stands for: 0, 1 or 2 */
    std::int32_t getSelectedIndex() const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(ModeSwitch, CControl)

    std::vector<VSTGUI::CRect> buttonRects;
    std::vector<LEDSpot> ledSpots;
    std::string buttonRectsText;
    std::string ledSpotsText;
    VSTGUI::CColor ledOnColor{255, 176, 26, 255};
    VSTGUI::CColor ledOffColor{44, 31, 8, 255};
    std::int32_t glowSize{5};
    std::uint8_t glowAlpha{52};

private:
    void drawLED(VSTGUI::CDrawContext* context, const LEDSpot& spot, bool lit) const;
};

class ModeSwitchCreator : public VSTGUI::ViewCreatorAdapter
{
public:
    ModeSwitchCreator();
    ~ModeSwitchCreator() noexcept override = default;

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
