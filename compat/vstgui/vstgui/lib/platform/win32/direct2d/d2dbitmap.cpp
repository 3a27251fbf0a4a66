/*
 * Keeps a bitmap as a WIC bitmap in premultiplied 32-bit BGRA. create makes an empty one, and both
 * loadPNG overloads decode a file or a memory block through decodePNG. readPixel reads one pixel
 * at a time, and encodePNG writes the bitmap back to PNG bytes. Every COM object is held in a
 * COM::Ptr, whose adoptPtr receives each out-parameter, and a failing step makes the function
 * return null or an empty buffer.
 */
#include "d2dbitmap.h"

#include "../win32support.h"

#include <windows.h>
#include <wincodec.h>

#include <cstring>

namespace VSTGUI
{
namespace
{

// Image sizes beyond this are refused rather than allocated, also when a
// file's header claims them.
constexpr UINT kMaxDimension = 16384;

// Both sides must be between 1 and 16384. For example, 16384 by 1 passes, while 0 by 10 and 16385
// by 10 do not.
bool acceptableSize(UINT width, UINT height)
{
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension;
}

// The first frame of a PNG stream, converted to premultiplied BGRA and
// copied into a bitmap of its own (the stream may go away afterwards).
PlatformBitmapPtr decodePNG(IWICImagingFactory* factory, IStream* stream)
{
    COM::Ptr<IWICBitmapDecoder> decoder;
    COM::Ptr<IWICBitmapFrameDecode> frame;
    COM::Ptr<IWICFormatConverter> converter;
    COM::Ptr<IWICBitmap> bitmap;
    UINT width = 0;
    UINT height = 0;
    // The || chain stops at the first failing call, and the COM::Ptr locals release whatever was
    // created so far. The size check comes right after GetSize, before any pixels are converted or
    // copied.
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.adoptPtr())) ||
        FAILED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.adoptPtr())) ||
        FAILED(frame->GetSize(&width, &height)) || !acceptableSize(width, height) ||
        FAILED(factory->CreateFormatConverter(converter.adoptPtr())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad,
                                               bitmap.adoptPtr())))
        return nullptr;
    return owned<IPlatformBitmap>(new D2DBitmap(bitmap));
}

} // namespace

D2DBitmap::D2DBitmap(COM::Ptr<IWICBitmap> wicBitmap) : bitmap(std::move(wicBitmap)) {}

D2DBitmap::~D2DBitmap() noexcept = default;

// Returns (0, 0) when WIC cannot report the size.
CPoint D2DBitmap::getSize() const
{
    UINT width = 0;
    UINT height = 0;
    if (FAILED(bitmap->GetSize(&width, &height)))
        return {};
    return {static_cast<CCoord>(width), static_cast<CCoord>(height)};
}

bool D2DBitmap::readPixel(uint32_t x, uint32_t y, CColor& color) const
{
    UINT width = 0;
    UINT height = 0;
    // Coordinates outside the bitmap return false and leave color untouched.
    if (FAILED(bitmap->GetSize(&width, &height)) || x >= width || y >= height)
        return false;
    const WICRect pixelRect{static_cast<INT>(x), static_cast<INT>(y), 1, 1};
    uint8_t bgra[4] = {};
    // A 1 by 1 rectangle with a 4-byte stride yields one pixel, in B, G, R, A byte order.
    if (FAILED(bitmap->CopyPixels(&pixelRect, 4, sizeof(bgra), bgra)))
        return false;
    // Undoes premultiplication with rounding: a channel of 64 at alpha 128 gives (64 * 255 + 64) /
    // 128 = 128. A fully transparent pixel gives zero colour channels instead of dividing by zero.
    const uint32_t a = bgra[3];
    auto unpremultiply = [a](uint32_t c)
    { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
    color = CColor(unpremultiply(bgra[2]), unpremultiply(bgra[1]), unpremultiply(bgra[0]),
                   static_cast<uint8_t>(a));
    return true;
}

PlatformBitmapPtr D2DBitmap::create(IWICImagingFactory* factory, int32_t width, int32_t height)
{
    COM::Ptr<IWICBitmap> bitmap;
    // Width and height are checked to be positive before the cast to UINT, so a negative size
    // cannot become a huge unsigned one.
    if (factory == nullptr || width <= 0 || height <= 0 ||
        !acceptableSize(static_cast<UINT>(width), static_cast<UINT>(height)) ||
        FAILED(factory->CreateBitmap(static_cast<UINT>(width), static_cast<UINT>(height),
                                     GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                     bitmap.adoptPtr())))
        return nullptr;
    return owned<IPlatformBitmap>(new D2DBitmap(bitmap));
}

PlatformBitmapPtr D2DBitmap::loadPNG(IWICImagingFactory* factory, const std::string& path)
{
    COM::Ptr<IWICStream> stream;
    // A path containing a NUL byte is refused, because the wide C string passed to WIC would end
    // at that byte and name a different file.
    if (factory == nullptr || path.empty() || path.find('\0') != std::string::npos ||
        FAILED(factory->CreateStream(stream.adoptPtr())) ||
        FAILED(stream->InitializeFromFilename(toWideString(path).c_str(), GENERIC_READ)))
        return nullptr;
    return decodePNG(factory, stream.get());
}

PlatformBitmapPtr D2DBitmap::loadPNG(IWICImagingFactory* factory, const void* data, uint32_t size)
{
    COM::Ptr<IWICStream> stream;
    // WIC reads the memory in place and never writes it.
    if (factory == nullptr || data == nullptr || size == 0 ||
        FAILED(factory->CreateStream(stream.adoptPtr())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)))
        return nullptr;
    return decodePNG(factory, stream.get());
}

std::vector<uint8_t> D2DBitmap::encodePNG(IWICImagingFactory* factory) const
{
    COM::Ptr<IStream> stream;
    COM::Ptr<IWICBitmapEncoder> encoder;
    COM::Ptr<IWICBitmapFrameEncode> frame;
    COM::Ptr<IWICFormatConverter> straight;
    UINT width = 0;
    UINT height = 0;
    // PNG keeps colours unpremultiplied.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // SetPixelFormat may replace format with the nearest format the encoder accepts. The converter
    // then targets that same format, so the pixels written always match the frame.
    if (factory == nullptr || FAILED(bitmap->GetSize(&width, &height)) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.adoptPtr())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.adoptPtr())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.adoptPtr(), nullptr)) ||
        FAILED(frame->Initialize(nullptr)) || FAILED(frame->SetSize(width, height)) ||
        FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(factory->CreateFormatConverter(straight.adoptPtr())) ||
        FAILED(straight->Initialize(bitmap.get(), format, WICBitmapDitherTypeNone, nullptr, 0.,
                                    WICBitmapPaletteTypeCustom)) ||
        FAILED(frame->WriteSource(straight.get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return {};
    // The PNG bytes live in the stream's HGLOBAL; Stat below gives how many bytes were written.
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream.get(), &memory)))
        return {};
    STATSTG info{};
    if (FAILED(stream->Stat(&info, STATFLAG_NONAME)))
        return {};
    const auto size = static_cast<size_t>(info.cbSize.QuadPart);
    std::vector<uint8_t> png(size);
    // The copy is made while the block is locked. The stream was created with delete-on-release,
    // so the block is freed together with the stream.
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr)
        return {};
    std::memcpy(png.data(), bytes, size);
    GlobalUnlock(memory);
    return png;
}

} // namespace VSTGUI
