// A draw device that records every operation with its state, for tests of
// what views draw.
#pragma once

#include "../../cfont.h"
#include "../idrawdevice.h"
#include "../iplatformbitmap.h"
#include <string>
#include <vector>

namespace VSTGUI
{

class RecordingDrawDevice : public IDrawDevice
{
public:
    enum class Op
    {
        Rect,
        Ellipse,
        Line,
        Bitmap,
        Clear,
        String
    };

    struct Record
    {
        Op op{Op::Rect};
        DrawDeviceState state;
        /** the shape, the bitmap's destination or the text's origin (as left/top) */
        CRect rect;
        CPoint start;
        CPoint end;
        CDrawStyle style{kDrawStroked};
        DrawDevicePaint paint;
        /** the bitmap representation drawn, its scale factor, and the part of
         *  it drawn (its pixels) */
        PlatformBitmapPtr bitmap;
        double bitmapScaleFactor{0.};
        CRect sourceRect;
        float alpha{1.f};
        std::string text;
        CColor fontColor;
        std::string fontName;
        CCoord fontSize{0.};

        /** the shape in device pixels */
        CRect deviceRect() const { return state.transform.transform(rect); }
    };

    void drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                  const DrawDevicePaint& paint) override;
    void drawEllipse(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                     const DrawDevicePaint& paint) override;
    void drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end,
                  const DrawDevicePaint& paint) override;
    void drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap, const CRect& sourceRect,
                    const CRect& destRect, float alpha) override;
    void clearRect(const DrawDeviceState& state, const CRect& rect) override;
    void drawString(const DrawDeviceState& state, const UTF8String& text, const CPoint& origin,
                    const CFontDesc& font, const CColor& color) override;
    /** a fixed advance per byte, so layouts are predictable */
    CCoord getStringWidth(const UTF8String& text, const CFontDesc& font) override;
    DrawDeviceFontMetrics getFontMetrics(const CFontDesc& font) override;

    const std::vector<Record>& getRecords() const { return records; }
    void clear() { records.clear(); }

private:
    std::vector<Record> records;
};

} // namespace VSTGUI
