// Drawing context: the state and the drawing calls views use in draw().
// The calls are not virtual; they reach the platform through IDrawDevice.
#pragma once

#include "ccolor.h"
#include "cdrawdefs.h"
#include "cfont.h"
#include "cgraphicstransform.h"
#include "crect.h"
#include "cstring.h"
#include "platform/idrawdevice.h"
#include "vstguifwd.h"
#include <stack>
#include <utility>

namespace VSTGUI
{

using LinePair = std::pair<CPoint, CPoint>;
using LineList = std::vector<LinePair>;
using PointList = std::vector<CPoint>;

// Holds the device by reference, so the device must outlive the context.
class CDrawContext : public AtomicReferenceCounted
{
public:
    /** a context drawing on device into the surface rectangle (device pixels);
     *  scaleFactor is the device's pixels per point */
    CDrawContext(IDrawDevice& device, const CRect& surfaceRect, double scaleFactor = 1.);
    ~CDrawContext() noexcept override;

    void drawLine(const LinePair& line);
    void drawLine(const CPoint& start, const CPoint& end) { drawLine(LinePair(start, end)); }
    void drawLines(const LineList& lines);
    void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
    void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0),
                    float alpha = 1.f);
    void drawBitmap(CBitmap* bitmap, const CPoint& pos, float alpha = 1.f);
    void drawBitmap(CBitmap* bitmap, float alpha = 1.f);
    void clearRect(const CRect& rect);

    void setLineWidth(CCoord width);
    CCoord getLineWidth() const { return currentState.lineWidth; }

    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return currentState.drawMode; }

    /** clip rectangle in the current coordinates */
    void setClipRect(const CRect& clip);
    // Writes the clip into the argument and returns that same reference.
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void setFillColor(const CColor& color);
    CColor getFillColor() const { return currentState.fillColor; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return currentState.frameColor; }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return currentState.fontColor; }
    // A size of 0 or a style of -1 keeps the font's own values.
    void setFont(const CFontRef font, const CCoord& size = 0, const int32_t& style = -1);
    CFontRef getFont() const { return currentState.font; }

    CCoord getStringWidth(UTF8StringPtr pStr);
    void drawString(UTF8StringPtr string, const CRect& rect,
                    const CHoriTxtAlign hAlign = kCenterText, bool antialias = true);
    void drawString(UTF8StringPtr string, const CPoint& point, bool antialias = true);
    void drawString(const UTF8String& string, const CRect& rect,
                    const CHoriTxtAlign hAlign = kCenterText, bool antialias = true)
    {
        drawString(string.data(), rect, hAlign, antialias);
    }
    void drawString(const UTF8String& string, const CPoint& point, bool antialias = true)
    {
        drawString(string.data(), point, antialias);
    }

    // Clamped to the range 0 to 1, with NaN treated as 0.
    void setGlobalAlpha(float newAlpha);
    float getGlobalAlpha() const { return currentState.globalAlpha; }

    // Each save should be paired with a restore. A restore with no saved state does nothing.
    void saveGlobalState();
    void restoreGlobalState();

    double getScaleFactor() const { return scaleFactor; }
    const CRect& getSurfaceRect() const { return surfaceRect; }
    /** the views' transformations (the frame's zoom among them), without the
     *  scale factor */
    const CGraphicsTransform& getCurrentTransform() const { return currentState.transform; }
    /** the clip rectangle in device pixels */
    const CRect& getAbsoluteClipRect() const { return currentState.clipRect; }

    IDrawDevice& getDrawDevice() const { return device; }

    /** Concatenates a transformation for its lifetime. */
    struct Transform
    {
        // Pushes the transformation only when it is not invariant.
        Transform(CDrawContext& context, const CGraphicsTransform& transformation);
        ~Transform() noexcept;
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
        // Records whether the constructor pushed, so the destructor pops only in that case.
        bool pushed;
    };

private:
    // Everything that saveGlobalState captures and restoreGlobalState brings back.
    struct State
    {
        // Null in State itself; the constructor sets kSystemFont.
        SharedPointer<CFontDesc> font;
        CColor frameColor{kBlackCColor};
        CColor fillColor{kWhiteCColor};
        CColor fontColor{kWhiteCColor};
        CCoord lineWidth{1.};
        // The constructor overrides this default with kAliasing.
        CDrawMode drawMode{kAntiAliasing};
        // Kept in device pixels.
        CRect clipRect;
        CGraphicsTransform transform;
        float globalAlpha{1.f};
    };

    /** the current coordinates to device pixels */
    CGraphicsTransform deviceTransform() const;
    // Rebuilt for each drawing call from currentState.
    DrawDeviceState deviceState() const;
    DrawDevicePaint paint() const;
    void pushTransform(const CGraphicsTransform& t);
    void popTransform();

    // Not owned by the context.
    IDrawDevice& device;
    CRect surfaceRect;
    // Always finite and positive after construction.
    double scaleFactor;
    State currentState;
    std::stack<State> globalStatesStack;
    // Separate from globalStatesStack, so a restore also replaces whatever transforms were pushed
    // after the matching save.
    std::stack<CGraphicsTransform> transformStack;
};

} // namespace VSTGUI
