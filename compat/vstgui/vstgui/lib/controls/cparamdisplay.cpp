/*
 * Draws a control's value as text over a background. draw turns the value into a string through
 * the stored converter, or through a fixed-precision number when there is no converter or it
 * returns false, and then calls drawBack and drawPlatformText in that order. Each appearance
 * setter here stores its value and calls drawStyleChanged, the hook that marks the view dirty and
 * that subclasses extend. The font is reference counted: setFont remembers it and the destructor
 * forgets it.
 */
#include "cparamdisplay.h"
#include "../cbitmap.h"
#include "../cdrawcontext.h"
#include <cstdio>

namespace VSTGUI
{

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), style(style)
{
    // A virtual call made from a constructor reaches CParamDisplay's own version, so a subclass's
    // drawStyleChanged does not run for this first font.
    setFont(kNormalFont);
    if (style & kNoDrawStyle)
        setDirty(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& v)
    : CControl(v), valueToStringFunction(v.valueToStringFunction), horiTxtAlign(v.horiTxtAlign),
      style(v.style), valuePrecision(v.valuePrecision), fontColor(v.fontColor),
      backColor(v.backColor), frameColor(v.frameColor), shadowColor(v.shadowColor),
      textInset(v.textInset), shadowTextOffset(v.shadowTextOffset),
      roundRectRadius(v.roundRectRadius), frameWidth(v.frameWidth), antialias(v.antialias)
{
    // fontID is still null from its member initializer here, so setFont takes this copy's own
    // reference on the font.
    setFont(v.fontID);
}

CParamDisplay::~CParamDisplay() noexcept
{
    if (fontID)
        fontID->forget();
}

void CParamDisplay::setFont(CFontRef font)
{
    // Setting the same font again leaves its count alone and asks for no redraw.
    if (font == fontID)
        return;
    if (font)
        font->remember();
    if (fontID)
        fontID->forget();
    fontID = font;
    drawStyleChanged();
}

void CParamDisplay::setFontColor(CColor color)
{
    fontColor = color;
    drawStyleChanged();
}

void CParamDisplay::setBackColor(CColor color)
{
    backColor = color;
    drawStyleChanged();
}

void CParamDisplay::setFrameColor(CColor color)
{
    frameColor = color;
    drawStyleChanged();
}

void CParamDisplay::setShadowColor(CColor color)
{
    shadowColor = color;
    drawStyleChanged();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign hAlign)
{
    horiTxtAlign = hAlign;
    drawStyleChanged();
}

void CParamDisplay::setStyle(int32_t val)
{
    style = val;
    drawStyleChanged();
}

void CParamDisplay::setValueToStringFunction(const ValueToStringFunction& func)
{
    if (!func)
    {
        valueToStringFunction = nullptr;
        return;
    }
    // Adapts the buffer callback to the std::string form, so draw only deals with one kind of
    // converter. The buffer starts zeroed, so a callback that writes nothing yields empty text.
    valueToStringFunction = [func](float value, std::string& result, CParamDisplay* display)
    {
        char text[256] = {};
        if (!func(value, text, display))
            return false;
        text[255] = 0; // whatever the function wrote, the text ends in the buffer
        result = text;
        return true;
    };
}

void CParamDisplay::setValueToStringFunction2(const ValueToStringFunction2& func)
{
    valueToStringFunction = func;
}

void CParamDisplay::drawStyleChanged()
{
    setDirty(true);
}

void CParamDisplay::setValue(float val)
{
    // The stored value is compared before and after, so only a real change asks for a redraw.
    const auto old = getValue();
    CControl::setValue(val);
    if (getValue() != old)
        setDirty(true);
}

bool CParamDisplay::getFocusPath(CGraphicsPath&)
{
    return false;
}

bool CParamDisplay::removed(CView* parent)
{
    return CControl::removed(parent);
}

void CParamDisplay::draw(CDrawContext* pContext)
{
    if (style & kNoDrawStyle)
        return;
    std::string text;
    // Fallback text: value 0.25 with precision 4 prints "0.2500", and with precision 0 it prints
    // "0". snprintf cuts anything past 63 bytes.
    if (!valueToStringFunction || !valueToStringFunction(getValue(), text, this))
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.*f", static_cast<int>(valuePrecision),
                      static_cast<double>(getValue()));
        text = buffer;
    }
    drawBack(pContext);
    drawPlatformText(pContext, UTF8String(text));
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* pContext, CBitmap* newBack)
{
    pContext->setDrawMode(kAntiAliasing);
    const auto& r = getViewSize();
    // The first match wins: an explicit bitmap, then the view's draw background (the disabled
    // bitmap while mouse input is off), then a backColor fill unless the view is transparent.
    if (newBack)
        newBack->draw(pContext, r);
    else if (auto bitmap = getDrawBackground())
        bitmap->draw(pContext, r);
    else if (!getTransparency())
    {
        pContext->setFillColor(backColor);
        pContext->drawRect(r, kDrawFilled);
        // The plain frame appears only when no 3D edge is asked for and kNoFrame is clear.
        if (!(style & (k3DIn | k3DOut | kNoFrame)))
        {
            pContext->setLineWidth(frameWidth);
            pContext->setFrameColor(frameColor);
            pContext->drawRect(r, kDrawStroked);
        }
    }
    // The half-transparent edges are drawn over any background. k3DIn draws dark on the left and
    // top and light on the right and bottom, so the area looks sunk; k3DOut swaps them, and with
    // both bits set k3DIn decides.
    if (style & (k3DIn | k3DOut))
    {
        // light and shadow edges
        const CColor light(255, 255, 255, 128);
        const CColor dark(0, 0, 0, 128);
        pContext->setLineWidth(1.);
        pContext->setFrameColor((style & k3DIn) ? dark : light);
        pContext->drawLine(CPoint(r.left, r.bottom), CPoint(r.left, r.top));
        pContext->drawLine(CPoint(r.left, r.top), CPoint(r.right, r.top));
        pContext->setFrameColor((style & k3DIn) ? light : dark);
        pContext->drawLine(CPoint(r.right, r.top), CPoint(r.right, r.bottom));
        pContext->drawLine(CPoint(r.right, r.bottom), CPoint(r.left, r.bottom));
    }
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, const UTF8String& string)
{
    drawPlatformText(pContext, string, getViewSize());
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, const UTF8String& string,
                                     const CRect& area)
{
    if ((style & kNoTextStyle) || string.empty() || !fontID)
        return;
    CRect textRect(area);
    // The text sits inside the area shrunk by textInset, while the clip below uses the full area.
    textRect.inset(textInset.x, textInset.y);
    CRect oldClip;
    pContext->getClipRect(oldClip);
    CRect clip(area);
    // Clip to the area within the current clip; the old clip is restored at the end so later
    // drawing is not cut off.
    clip.bound(oldClip);
    pContext->setClipRect(clip);
    pContext->setFont(fontID);
    // The shadow is drawn first, shifted by shadowTextOffset, so the main text covers it.
    if (style & kShadowText)
    {
        CRect shadowRect(textRect);
        shadowRect.offset(shadowTextOffset);
        pContext->setFontColor(shadowColor);
        pContext->drawString(string, shadowRect, horiTxtAlign, antialias);
    }
    pContext->setFontColor(fontColor);
    pContext->drawString(string, textRect, horiTxtAlign, antialias);
    pContext->setClipRect(oldClip);
}

} // namespace VSTGUI
