/*
 * Draws rectangles, ellipses, lines, bitmap parts, cleared areas and glyph runs on a Direct2D
 * render target, each call complete in itself. Each drawing call checks its input, then begin
 * pushes the state's clip in device pixels under an identity transform and sets the state's
 * transform and antialiasing, and end pops the clip and resets the transform, so no call leaves
 * state behind for the next. One solid brush is made on first use and recoloured per call. Bitmap
 * parts are copied once into Direct2D bitmaps and cached for the device's life. Text advances and
 * font metrics are rounded to whole pixels.
 */
#include "d2ddrawdevice.h"

#include "../../../cfont.h"
#include "../../common/drawgeometry.h"
#include "../win32factory.h"
#include "../win32support.h"
#include "d2dbitmap.h"
#include "d2dfonts.h"

#include <wincodec.h>

#include <cmath>
#include <vector>

namespace VSTGUI
{
namespace
{

// True when all four edges sit on whole coordinates, e.g. (0, 0, 10, 10) but not (0.5, 0, 10, 10).
// begin then pushes the clip aliased, since no edge cuts through a device pixel.
bool isIntegral(const CRect& r)
{
    return r.left == std::floor(r.left) && r.top == std::floor(r.top) &&
           r.right == std::floor(r.right) && r.bottom == std::floor(r.bottom);
}

D2D1_RECT_F toRectF(const CRect& r)
{
    return D2D1::RectF(static_cast<FLOAT>(r.left), static_cast<FLOAT>(r.top),
                       static_cast<FLOAT>(r.right), static_cast<FLOAT>(r.bottom));
}

D2D1_POINT_2F toPointF(const CPoint& p)
{
    return D2D1::Point2F(static_cast<FLOAT>(p.x), static_cast<FLOAT>(p.y));
}

// CGraphicsTransform maps (x, y) to (m11 x + m12 y + dx, m21 x + m22 y + dy);
// Direct2D multiplies row vectors, so the off-diagonal terms swap places.
D2D1_MATRIX_3X2_F toMatrix(const CGraphicsTransform& t)
{
    // A pure scale of 2 with offset (5, 0) gives (2, 0, 0, 2, 5, 0) either way; only shear and
    // rotation terms change places.
    return D2D1::Matrix3x2F(static_cast<FLOAT>(t.m11), static_cast<FLOAT>(t.m21),
                            static_cast<FLOAT>(t.m12), static_cast<FLOAT>(t.m22),
                            static_cast<FLOAT>(t.dx), static_cast<FLOAT>(t.dy));
}

// Device pixels per user unit, when the transformation scales both axes
// alike (possibly turned); 1 otherwise.
double uniformScale(const CGraphicsTransform& t)
{
    // x and y are the lengths of the transformed unit vectors. A scale of 2 turned by 90 degrees
    // (m11 0, m12 -2, m21 2, m22 0) gives 2 and 2, so 2. A scale of (2, 3) gives 2 and 3, so 1.
    // The tolerance is relative to x.
    const double x = std::hypot(t.m11, t.m21);
    const double y = std::hypot(t.m12, t.m22);
    return (x > 0. && std::abs(x - y) < 1e-9 * x) ? x : 1.;
}

// Converts to UTF-16, then joins each high and low surrogate pair into one code point for
// GetGlyphIndices. An unpaired surrogate passes through as its own value.
std::vector<UINT32> codePoints(const UTF8String& text)
{
    const std::wstring wide = toWideString(text.getString());
    std::vector<UINT32> points;
    points.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
    {
        const UINT32 unit = wide[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000)
        {
            // U+1F600 arrives as 0xD83D 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra ++i skips the low half.
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        }
        else
            points.push_back(unit);
    }
    return points;
}

// The glyphs of a text in one face, laid out like cairo's text calls on a
// FreeType face with hinted metrics: no shaping, each advance a whole
// number of device pixels.
struct GlyphLine
{
    std::vector<UINT16> indices;
    std::vector<FLOAT> advances;
    double width{0.};
};

// Maps code points to glyphs one for one, with no shaping. Each design advance is scaled to user
// units by size / designUnitsPerEm, then rounded to whole device pixels. For example, 1139 units
// at 2048 per em and size 12 is 6.674 user units; at pixelsPerUnit 2 that is 13.35 pixels, rounded
// to 13, giving 6.5. Empty text, a face with zero units per em, or a DirectWrite failure gives no
// indices, which callers take as nothing to draw.
GlyphLine layOut(const D2DFonts::Face& face, const UTF8String& text, double size,
                 double pixelsPerUnit)
{
    GlyphLine line;
    const auto points = codePoints(text);
    if (points.empty() || face.metrics.designUnitsPerEm == 0)
        return line;
    line.indices.resize(points.size());
    std::vector<DWRITE_GLYPH_METRICS> metrics(points.size());
    if (FAILED(face.face->GetGlyphIndices(points.data(), static_cast<UINT32>(points.size()),
                                          line.indices.data())) ||
        FAILED(face.face->GetDesignGlyphMetrics(line.indices.data(),
                                                static_cast<UINT32>(line.indices.size()),
                                                metrics.data(), FALSE)))
    {
        // Empty indices are the failure signal; advances are still empty, since they are only
        // filled below.
        line.indices.clear();
        return line;
    }
    const double unitsToUser = size / face.metrics.designUnitsPerEm;
    for (const auto& glyph : metrics)
    {
        const double advance =
            std::round(glyph.advanceWidth * unitsToUser * pixelsPerUnit) / pixelsPerUnit;
        line.advances.push_back(static_cast<FLOAT>(advance));
        line.width += advance;
    }
    return line;
}

// The origin moved onto a whole device pixel, as cairo puts hinted glyphs:
// a baseline half way between two pixels goes the same way on every
// platform.
CPoint onWholePixel(const CPoint& origin, const CGraphicsTransform& transform)
{
    // With a scale of 2, origin (10.3, 20.2) is (20.6, 40.4) in device pixels. That rounds to (21,
    // 40) and maps back to (10.5, 20).
    const CPoint device = transform.transform(origin);
    return transform.inverse().transform(
        CPoint(std::floor(device.x + 0.5), std::floor(device.y + 0.5)));
}

// A zero, negative or NaN size fails the test and falls back to 12, so layout and metrics always
// get a usable scale.
double fontSize(const CFontDesc& font)
{
    return font.getSize() > 0. ? font.getSize() : 12.;
}

} // namespace

// The device made here never calls BeginDraw or EndDraw itself. A null target gives no device.
std::unique_ptr<IDrawDevice> createD2DDrawDevice(ID2D1RenderTarget* target)
{
    if (target == nullptr)
        return nullptr;
    return std::make_unique<D2DDrawDevice>(target, false);
}

D2DDrawDevice::D2DDrawDevice(ID2D1RenderTarget* renderTarget, bool ownsDrawing)
    : target(COM::share(renderTarget)), ownsDrawing(ownsDrawing)
{
    // one DIP is one device pixel: the zoom is in each operation's transform
    target->SetDpi(96.f, 96.f);
    // A device owning the drawing opens it here and closes it in the destructor, so its lifetime
    // brackets the drawing.
    if (ownsDrawing)
        target->BeginDraw();
    // Starts from identity; begin and end set and reset the transform around each operation.
    target->SetTransform(D2D1::Matrix3x2F::Identity());
}

D2DDrawDevice::~D2DDrawDevice() noexcept
{
    // The cached parts and the brush were made on this target, and are released before EndDraw
    // closes the drawing.
    parts.clear();
    solidBrush.reset();
    if (ownsDrawing)
        result = target->EndDraw();
}

// Returns null when the platform factory is not the Win32 one, has no Direct2D factory, or cannot
// make the WIC render target.
std::unique_ptr<D2DDrawDevice> D2DDrawDevice::forBitmap(const D2DBitmap& bitmap)
{
    const auto* factory = getPlatformFactory().asWin32Factory();
    ID2D1Factory* d2dFactory = factory ? factory->getD2DFactory() : nullptr;
    if (d2dFactory == nullptr)
        return nullptr;
    // the bitmap's own pixel format, so Direct2D writes it without converting
    const auto properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.f, 96.f);
    COM::Ptr<ID2D1RenderTarget> renderTarget;
    // This target draws into the WIC bitmap's own pixels. They hold the result once the
    // destructor's EndDraw has run.
    if (FAILED(d2dFactory->CreateWicBitmapRenderTarget(bitmap.getBitmap(), properties,
                                                       renderTarget.adoptPtr())))
        return nullptr;
    auto device = std::make_unique<D2DDrawDevice>(renderTarget.get(), true);
    // Runs after the constructor's BeginDraw, since Clear and DrawBitmap need an open drawing.
    device->keepPixels(bitmap);
    return device;
}

void D2DDrawDevice::keepPixels(const D2DBitmap& bitmap)
{
    // Wine's target starts empty, not with the bitmap's pixels, and writes
    // all of its own back at the end: it gets the pixels first, so drawing
    // a part leaves the rest as it was (as Windows' target does by itself).
    COM::Ptr<ID2D1Bitmap> pixels;
    if (FAILED(target->CreateBitmapFromWicBitmap(bitmap.getBitmap(), nullptr, pixels.adoptPtr())))
        return;
    const Bitmap counted(pixels);
    const auto size = pixels->GetSize();
    // Premultiplied pixels drawn over transparent black at 1:1 with nearest-neighbour sampling
    // come out unchanged, alpha included.
    target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
    target->DrawBitmap(pixels.get(), D2D1::RectF(0.f, 0.f, size.width, size.height), 1.f,
                       D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
}

bool D2DDrawDevice::begin(const DrawDeviceState& state)
{
    const auto& t = state.transform;
    // An empty or non-finite clip, or a transform with zero determinant, stops the call before the
    // target is touched. Callers then skip end too, so begin and end stay paired.
    if (state.clip.isEmpty() || !isFiniteRect(state.clip) || t.m11 * t.m22 - t.m12 * t.m21 == 0.)
        return false;
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    // Pushed under identity, so state.clip is in device pixels; only then is the state's transform
    // set.
    target->PushAxisAlignedClip(toRectF(state.clip), isIntegral(state.clip)
                                                         ? D2D1_ANTIALIAS_MODE_ALIASED
                                                         : D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    target->SetTransform(toMatrix(t));
    target->SetAntialiasMode(state.antiAliasing ? D2D1_ANTIALIAS_MODE_PER_PRIMITIVE
                                                : D2D1_ANTIALIAS_MODE_ALIASED);
    return true;
}

void D2DDrawDevice::end()
{
    target->PopAxisAlignedClip();
    target->SetTransform(D2D1::Matrix3x2F::Identity());
}

// Global alpha multiplies the colour's own alpha: alpha 128 of 255 with global 0.5 gives about
// 0.25. The one brush is only recoloured, so each caller must finish with it before asking for
// another colour. Returns null when it cannot be made; callers then skip that fill or stroke.
ID2D1SolidColorBrush* D2DDrawDevice::brush(const CColor& color, float globalAlpha)
{
    const D2D1_COLOR_F value{static_cast<FLOAT>(color.normRed()),
                             static_cast<FLOAT>(color.normGreen()),
                             static_cast<FLOAT>(color.normBlue()),
                             static_cast<FLOAT>(color.normAlpha() * globalAlpha)};
    if (!solidBrush)
    {
        COM::Ptr<ID2D1SolidColorBrush> made;
        if (FAILED(target->CreateSolidColorBrush(value, made.adoptPtr())))
            return nullptr;
        solidBrush = SolidBrush(made);
    }
    solidBrush->SetColor(value);
    return solidBrush.get();
}

void D2DDrawDevice::drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                             const DrawDevicePaint& paint)
{
    if (!isFiniteRect(rect) || !begin(state))
        return;
    // One shape from shapeRect serves both fill and stroke. The fill comes first so the stroke
    // lies on top, and a stroke needs a positive width.
    const CRect r = shapeRect(rect, style, paint.lineWidth);
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        if (auto fill = brush(paint.fillColor, state.globalAlpha))
            target->FillRectangle(toRectF(r), fill);
    }
    if ((style == kDrawStroked || style == kDrawFilledAndStroked) && paint.lineWidth > 0.)
    {
        if (auto frame = brush(paint.frameColor, state.globalAlpha))
            target->DrawRectangle(toRectF(r), frame, static_cast<FLOAT>(paint.lineWidth));
    }
    end();
}

void D2DDrawDevice::drawEllipse(const DrawDeviceState& state, const CRect& rect,
                                CDrawStyle style, const DrawDevicePaint& paint)
{
    CRect outline(rect);
    // The normalized copy is only for the test: an inverted or empty rectangle draws nothing,
    // while shapeRect gets the rectangle as given.
    outline.normalize();
    if (!isFiniteRect(outline) || outline.isEmpty() || !begin(state))
        return;
    const CRect r = shapeRect(rect, style, paint.lineWidth);
    // When the shaped rectangle has no width or height nothing is drawn, but end still pops the
    // clip begin pushed.
    if (r.getWidth() > 0. && r.getHeight() > 0.)
    {
        const auto ellipse =
            D2D1::Ellipse(toPointF(r.getCenter()), static_cast<FLOAT>(r.getWidth() / 2.),
                          static_cast<FLOAT>(r.getHeight() / 2.));
        if (style == kDrawFilled || style == kDrawFilledAndStroked)
        {
            if (auto fill = brush(paint.fillColor, state.globalAlpha))
                target->FillEllipse(ellipse, fill);
        }
        if ((style == kDrawStroked || style == kDrawFilledAndStroked) && paint.lineWidth > 0.)
        {
            if (auto frame = brush(paint.frameColor, state.globalAlpha))
                target->DrawEllipse(ellipse, frame, static_cast<FLOAT>(paint.lineWidth));
        }
    }
    end();
}

void D2DDrawDevice::drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end_,
                             const DrawDevicePaint& paint)
{
    // !(lineWidth > 0.) also rejects a NaN width.
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end_.x) ||
        !std::isfinite(end_.y) || !(paint.lineWidth > 0.) || !begin(state))
        return;
    if (auto frame = brush(paint.frameColor, state.globalAlpha))
        target->DrawLine(toPointF(start), toPointF(end_), frame,
                         static_cast<FLOAT>(paint.lineWidth));
    end();
}

ID2D1Bitmap* D2DDrawDevice::partOf(const D2DBitmap& bitmap, const CRect& pixels)
{
    // The key is the bitmap's address plus the pixel rectangle truncated to integers. The same
    // part of the same bitmap is therefore copied once per device.
    const PartKey key{const_cast<D2DBitmap*>(&bitmap), static_cast<int32_t>(pixels.left),
                      static_cast<int32_t>(pixels.top), static_cast<int32_t>(pixels.right),
                      static_cast<int32_t>(pixels.bottom)};
    auto it = parts.find(key);
    if (it != parts.end())
        return it->second.bitmap.get();
    const UINT width = static_cast<UINT>(pixels.getWidth());
    const UINT height = static_cast<UINT>(pixels.getHeight());
    // Rows are packed tightly at 4 bytes per pixel: a 10 × 3 part has stride 40 and 120 bytes.
    const UINT stride = width * 4;
    std::vector<BYTE> bytes(static_cast<size_t>(stride) * height);
    const WICRect from{static_cast<INT>(pixels.left), static_cast<INT>(pixels.top),
                       static_cast<INT>(width), static_cast<INT>(height)};
    COM::Ptr<ID2D1Bitmap> made;
    const auto properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.f, 96.f);
    // On failure nothing is cached, so a later call tries again.
    if (FAILED(bitmap.getBitmap()->CopyPixels(&from, stride, static_cast<UINT>(bytes.size()),
                                              bytes.data())) ||
        FAILED(target->CreateBitmap(D2D1::SizeU(width, height), bytes.data(), stride, properties,
                                    made.adoptPtr())))
        return nullptr;
    // The entry keeps a PlatformBitmapPtr to the source alongside its uploaded copy.
    Part part{PlatformBitmapPtr(const_cast<D2DBitmap*>(&bitmap)), Bitmap(made)};
    return parts.emplace(key, std::move(part)).first->second.bitmap.get();
}

void D2DDrawDevice::drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap,
                               const CRect& sourceRect, const CRect& destRect, float alpha)
{
    auto d2dBitmap = dynamic_cast<D2DBitmap*>(&bitmap);
    // Only D2DBitmap sources can be drawn; any other bitmap is ignored.
    if (!d2dBitmap)
        return;
    const auto placement = placeBitmapPart(bitmap.getSize(), sourceRect, destRect);
    if (!placement)
        return;
    // the part's pixels as a bitmap of their own, its edges clamped
    ID2D1Bitmap* part = partOf(*d2dBitmap, placement->pixels);
    if (part == nullptr || !begin(state))
        return;
    // The part's pixels are scaled, then moved to pixelsDest. With scale (2, 2) and pixelsDest at
    // (10, 5), part pixel (3, 4) lands at (16, 13).
    const auto brushTransform =
        D2D1::Matrix3x2F::Scale(static_cast<FLOAT>(placement->scale.x),
                                static_cast<FLOAT>(placement->scale.y)) *
        D2D1::Matrix3x2F::Translation(static_cast<FLOAT>(placement->pixelsDest.left),
                                      static_cast<FLOAT>(placement->pixelsDest.top));
    // The part is its own bitmap and the brush clamps, so linear filtering at its borders samples
    // only its own edge pixels.
    const auto bitmapProperties = D2D1::BitmapBrushProperties(
        D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    const auto brushProperties =
        D2D1::BrushProperties(static_cast<FLOAT>(alpha * state.globalAlpha), brushTransform);
    COM::Ptr<ID2D1BitmapBrush> made;
    if (SUCCEEDED(
            target->CreateBitmapBrush(part, bitmapProperties, brushProperties, made.adoptPtr())))
    {
        const D2DObjects::Counted<ID2D1BitmapBrush, D2DObjects::Kind::Brush> pattern(made);
        // Filling only the visible rectangle with the brush draws the image, at opacity alpha ×
        // globalAlpha.
        target->FillRectangle(toRectF(placement->visible), pattern.get());
    }
    end();
}

void D2DDrawDevice::clearRect(const DrawDeviceState& state, const CRect& rect)
{
    if (!isFiniteRect(rect) || !begin(state))
        return;
    CRect r(rect);
    // Normalizing lets an inverted rectangle clear the same area as its upright form.
    r.normalize();
    // Clear fills the clip, whatever the transformation: the rectangle
    // (its bounds, once transformed) becomes one more clip
    target->PushAxisAlignedClip(toRectF(r), D2D1_ANTIALIAS_MODE_ALIASED);
    // Replaces pixels with transparent black rather than blending, inside both the state's clip
    // and the rectangle.
    target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
    target->PopAxisAlignedClip();
    end();
}

void D2DDrawDevice::drawString(const DrawDeviceState& state, const UTF8String& text,
                               const CPoint& origin, const CFontDesc& font, const CColor& color)
{
    if (text.empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return;
    // The face and layout are resolved before begin, so a missing face or empty layout pushes no
    // clip.
    const auto face = D2DFonts::faceFor(font);
    if (face.face == nullptr)
        return;
    const double size = fontSize(font);
    // Advances are rounded for this state's device scale. The run's em size stays in user units,
    // because the target's transform scales it.
    const GlyphLine line = layOut(face, text, size, uniformScale(state.transform));
    if (line.indices.empty() || !begin(state))
        return;
    DWRITE_GLYPH_RUN run{};
    run.fontFace = face.face;
    run.fontEmSize = static_cast<FLOAT>(size);
    run.glyphCount = static_cast<UINT32>(line.indices.size());
    run.glyphIndices = line.indices.data();
    run.glyphAdvances = line.advances.data();
    // Grayscale or aliased text follows the state's antialiasing flag.
    target->SetTextAntialiasMode(state.antiAliasing ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE
                                                    : D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
    if (auto fill = brush(color, state.globalAlpha))
        target->DrawGlyphRun(toPointF(onWholePixel(origin, state.transform)), &run, fill,
                             DWRITE_MEASURING_MODE_NATURAL);
    end();
}

CCoord D2DDrawDevice::getStringWidth(const UTF8String& text, const CFontDesc& font)
{
    if (text.empty())
        return 0.;
    const auto face = D2DFonts::faceFor(font);
    if (face.face == nullptr)
        return 0.;
    // Sums the same rounded advances drawString uses, but with pixelsPerUnit 1, so each advance is
    // rounded to whole user units.
    return layOut(face, text, fontSize(font), 1.).width;
}

DrawDeviceFontMetrics D2DDrawDevice::getFontMetrics(const CFontDesc& font)
{
    const auto face = D2DFonts::faceFor(font);
    if (face.face == nullptr || face.metrics.designUnitsPerEm == 0)
        return {};
    // whole pixels, as FreeType's hinted metrics give them to cairo
    const double unitsToUser = fontSize(font) / face.metrics.designUnitsPerEm;
    // Ascent 1854 and descent 434 at 2048 per em and size 12 give 10.86 and 2.54, returned as 11
    // and 3.
    return {std::ceil(face.metrics.ascent * unitsToUser),
            std::ceil(face.metrics.descent * unitsToUser)};
}

} // namespace VSTGUI
