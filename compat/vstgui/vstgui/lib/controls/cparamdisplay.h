// CParamDisplay: a control that shows text on a coloured or bitmap
// background; the base of CTextLabel.
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "../cstring.h"
#include "ccontrol.h"
#include <functional>
#include <string>

namespace VSTGUI
{

// Bit flags for the style value; they combine with OR, for example k3DIn | kShadowText.
enum CParamDisplayStyle
{
    kShadowText = 1 << 2,
    k3DIn = 1 << 3,
    k3DOut = 1 << 4,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kRoundRectStyle = 1 << 13,
    kNoFrame = 1 << 14
};

// A text display over a background. Setters that call drawStyleChanged mark it dirty, while the
// inline setters here only store their value, which the next draw picks up.
class CParamDisplay : public CControl
{
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& paramDisplay);

    virtual void setFont(CFontRef fontID);
    CFontRef getFont() const { return fontID; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor; }
    virtual void setShadowTextOffset(const CPoint& offset) { shadowTextOffset = offset; }
    CPoint getShadowTextOffset() const { return shadowTextOffset; }
    virtual void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }
    virtual void setHoriAlign(CHoriTxtAlign hAlign);
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setTextInset(const CPoint& p) { textInset = p; }
    CPoint getTextInset() const { return textInset; }
    virtual void setStyle(int32_t val);
    int32_t getStyle() const { return style; }
    virtual void setRoundRectRadius(const CCoord& radius) { roundRectRadius = radius; }
    CCoord getRoundRectRadius() const { return roundRectRadius; }
    virtual void setFrameWidth(const CCoord& width) { frameWidth = width; }
    CCoord getFrameWidth() const { return frameWidth; }
    // Digits after the decimal point in the number draw shows when no converter gives text.
    virtual void setPrecision(uint8_t precision) { valuePrecision = precision; }
    uint8_t getPrecision() const { return valuePrecision; }

    /** makes the text shown for a value; false leaves the number shown */
    using ValueToStringFunction =
        std::function<bool(float value, char utf8String[256], CParamDisplay* display)>;
    // The callback fills a 256-byte buffer. It is wrapped into the std::string form, and the
    // buffer's last byte is forced to zero.
    void setValueToStringFunction(const ValueToStringFunction& valueToStringFunc);
    using ValueToStringFunction2 =
        std::function<bool(float value, std::string& result, CParamDisplay* display)>;
    // Stored as given; an empty function clears the converter.
    void setValueToStringFunction2(const ValueToStringFunction2& valueToStringFunc);

    // overrides
    void draw(CDrawContext* pContext) override;
    void setValue(float val) override;
    bool getFocusPath(CGraphicsPath& outPath) override;
    bool removed(CView* parent) override;

    CLASS_METHODS(CParamDisplay, CControl)
protected:
    // Protected, so code outside the class and its subclasses cannot delete a display directly.
    ~CParamDisplay() noexcept override;
    virtual void drawBack(CDrawContext* pContext, CBitmap* newBack = nullptr);
    virtual void drawPlatformText(CDrawContext* pContext, const UTF8String& string);
    virtual void drawPlatformText(CDrawContext* pContext, const UTF8String& string,
                                  const CRect& size);
    // Each appearance setter in the source calls this; it marks the view dirty and is the hook
    // subclasses extend.
    virtual void drawStyleChanged();

    // The one stored converter; both setters end up here.
    ValueToStringFunction2 valueToStringFunction;
    CHoriTxtAlign horiTxtAlign{kCenterText};
    // A bit set of CParamDisplayStyle flags.
    int32_t style;
    uint8_t valuePrecision{4};
    CFontRef fontID{nullptr};
    CColor fontColor{kWhiteCColor};
    CColor backColor{kBlackCColor};
    CColor frameColor{kBlackCColor};
    CColor shadowColor{kRedCColor};
    // Applied to each side: x to left and right, y to top and bottom.
    CPoint textInset;
    // Shadow shift relative to the text; it is used only with kShadowText.
    CPoint shadowTextOffset{1., 1.};
    CCoord roundRectRadius{6.};
    // Line width of the plain frame drawn by drawBack.
    CCoord frameWidth{1.};
    bool antialias{true};
};

} // namespace VSTGUI
