/*
 * Appends one Record per drawing call, setting only the fields that operation uses; the rest keep
 * their defaults. Text measurement is synthetic, so layout tests get fixed numbers with no font
 * data involved.
 */
#include "recordingdrawdevice.h"

namespace VSTGUI
{

void RecordingDrawDevice::drawRect(const DrawDeviceState& state, const CRect& rect,
                                   CDrawStyle style, const DrawDevicePaint& paint)
{
    Record r;
    r.op = Op::Rect;
    r.state = state;
    r.rect = rect;
    r.style = style;
    r.paint = paint;
    records.push_back(r);
}

void RecordingDrawDevice::drawEllipse(const DrawDeviceState& state, const CRect& rect,
                                      CDrawStyle style, const DrawDevicePaint& paint)
{
    Record r;
    r.op = Op::Ellipse;
    r.state = state;
    r.rect = rect;
    r.style = style;
    r.paint = paint;
    records.push_back(r);
}

void RecordingDrawDevice::drawLine(const DrawDeviceState& state, const CPoint& start,
                                   const CPoint& end, const DrawDevicePaint& paint)
{
    Record r;
    r.op = Op::Line;
    r.state = state;
    // rect holds the end points as given, not normalised, so deviceRect maps both ends through the
    // transform.
    r.rect = CRect(start.x, start.y, end.x, end.y);
    r.start = start;
    r.end = end;
    r.paint = paint;
    records.push_back(r);
}

void RecordingDrawDevice::drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap,
                                     const CRect& sourceRect, const CRect& destRect, float alpha)
{
    Record r;
    r.op = Op::Bitmap;
    r.state = state;
    r.rect = destRect;
    r.bitmap = &bitmap;
    // The scale factor is stored as it was at draw time, since a later setScaleFactor on the
    // bitmap would change what the bitmap itself reports.
    r.bitmapScaleFactor = bitmap.getScaleFactor();
    r.sourceRect = sourceRect;
    r.alpha = alpha;
    records.push_back(r);
}

void RecordingDrawDevice::clearRect(const DrawDeviceState& state, const CRect& rect)
{
    Record r;
    r.op = Op::Clear;
    r.state = state;
    r.rect = rect;
    records.push_back(r);
}

void RecordingDrawDevice::drawString(const DrawDeviceState& state, const UTF8String& text,
                                     const CPoint& origin, const CFontDesc& font,
                                     const CColor& color)
{
    Record r;
    r.op = Op::String;
    r.state = state;
    // A zero-size rect at the origin, so deviceRect gives the transformed start of the baseline.
    r.rect = CRect(origin.x, origin.y, origin.x, origin.y);
    r.start = origin;
    r.text = text.getString();
    r.fontColor = color;
    r.fontName = font.getName().getString();
    r.fontSize = font.getSize();
    records.push_back(r);
}

CCoord RecordingDrawDevice::getStringWidth(const UTF8String& text, const CFontDesc& font)
{
    // Half the font size per byte: "abc" at size 12 gives 18. Each byte of a multi-byte UTF-8
    // character counts.
    return static_cast<CCoord>(text.getByteCount()) * font.getSize() * 0.5;
}

DrawDeviceFontMetrics RecordingDrawDevice::getFontMetrics(const CFontDesc& font)
{
    // Ascent is 0.8 and descent 0.2 of the size: size 10 gives 8 and 2.
    return {font.getSize() * 0.8, font.getSize() * 0.2};
}

} // namespace VSTGUI
