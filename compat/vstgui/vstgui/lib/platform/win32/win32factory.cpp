/*
 * Implements the Windows platform factory. It initialises COM for the thread on construction and
 * makes the WIC, Direct2D and DirectWrite factories lazily on first request, holding them counted
 * in Impl. It hands out bitmaps, draw devices and windows to the library. Bitmap requests resolve
 * names against the folder set by setResourceBasePath and go through D2DBitmap with the WIC
 * factory, while font family lists go to D2DFonts. Destruction releases every COM object held in
 * Impl before balancing CoInitializeEx.
 */
#include "win32factory.h"

#include "../../cresourcedescription.h"
#include "../common/resourcebitmap.h"
#include "comptr.h"
#include "direct2d/d2dbitmap.h"
#include "direct2d/d2ddrawdevice.h"
#include "direct2d/d2dfonts.h"
#include "direct2d/d2dobjects.h"
#include "win32window.h"

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

namespace VSTGUI
{
struct Win32Factory::Impl
{
    // The module handle given to the constructor, returned unchanged by getInstance.
    HINSTANCE instance;
    std::string resourceBasePath;
    // Kept apart from resourceBasePath so that a path never set, for which getResourceBasePath
    // gives nothing, differs from one set to an empty string.
    bool hasResourceBasePath{false};
    // COM is this thread's from construction to destruction, as WIC needs.
    bool comInitialized{false};
    // Each factory stays empty until its getter first succeeds. A failed creation leaves it empty,
    // so the next call tries again.
    D2DObjects::Counted<IWICImagingFactory, D2DObjects::Kind::Factory> wicFactory;
    D2DObjects::Counted<ID2D1Factory, D2DObjects::Kind::Factory> d2dFactory;
    D2DObjects::Counted<IDWriteFactory, D2DObjects::Kind::Factory> writeFactory;
    // Empty unless setWindowMaker installed one, in which case createWindow hands it every parent
    // type.
    WindowMaker windowMaker;
    // after the factories: its DirectWrite objects go first
    D2DFonts::Fonts fonts;
};

Win32Factory::Win32Factory(HINSTANCE instance) : impl(std::make_unique<Impl>())
{
    impl->instance = instance;
    // A host has usually initialised COM on its UI thread already (S_FALSE);
    // either way the call is balanced when the factory goes.
    impl->comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

Win32Factory::~Win32Factory() noexcept
{
    // Copied out first because the flag lives inside impl, which is reset on the next line.
    const bool comInitialized = impl->comInitialized;
    // the fonts first, then the factories, the reverse of their making
    impl.reset();
    if (comInitialized)
        CoUninitialize();
}

HINSTANCE Win32Factory::getInstance() const noexcept
{
    return impl->instance;
}

void Win32Factory::setResourceBasePath(const UTF8String& path) const noexcept
{
    impl->resourceBasePath = path.getString();
    // The path counts as set even when it is empty; createBitmap by description still refuses an
    // empty one.
    impl->hasResourceBasePath = true;
    impl->fonts.resourceFolderChanged();
}

Optional<UTF8String> Win32Factory::getResourceBasePath() const noexcept
{
    if (!impl->hasResourceBasePath)
        return {};
    return UTF8String(impl->resourceBasePath);
}

IWICImagingFactory* Win32Factory::getWICImagingFactory() const noexcept
{
    if (!impl->wicFactory)
    {
        COM::Ptr<IWICImagingFactory> factory;
        // CoCreateInstance relies on the COM initialisation the constructor attempted on this
        // thread.
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(factory.adoptPtr()))))
            impl->wicFactory = decltype(impl->wicFactory)(factory);
    }
    return impl->wicFactory.get();
}

ID2D1Factory* Win32Factory::getD2DFactory() const noexcept
{
    if (!impl->d2dFactory)
    {
        COM::Ptr<ID2D1Factory> factory;
        // A single-threaded factory, so its resources belong to one thread.
        if (SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                                        nullptr, reinterpret_cast<void**>(factory.adoptPtr()))))
            impl->d2dFactory = decltype(impl->d2dFactory)(factory);
    }
    return impl->d2dFactory.get();
}

IDWriteFactory* Win32Factory::getDirectWriteFactory() const noexcept
{
    if (!impl->writeFactory)
    {
        COM::Ptr<IDWriteFactory> factory;
        if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                          reinterpret_cast<IUnknown**>(factory.adoptPtr()))))
            impl->writeFactory = decltype(impl->writeFactory)(factory);
    }
    return impl->writeFactory.get();
}

void Win32Factory::setWindowMaker(WindowMaker maker) const noexcept
{
    impl->windowMaker = std::move(maker);
}

uint64_t Win32Factory::getTicks() const noexcept
{
    return GetTickCount64();
}

PlatformWindowPtr Win32Factory::createWindow(PlatformType parentType) const noexcept
{
    // A maker a test installs (off-screen windows) comes first; otherwise
    // the Win32 child window of a host's HWND.
    if (impl->windowMaker)
        return impl->windowMaker(parentType);
    // Only an HWND parent or the default native type gets a Win32 window; any other type gives
    // null.
    if (parentType != PlatformType::kHWND && parentType != PlatformType::kDefaultNative)
        return nullptr;
    return makeOwned<Win32Window>();
}

PlatformBitmapPtr Win32Factory::createBitmap(const CPoint& size) const noexcept
{
    int32_t width = 0;
    int32_t height = 0;
    // A size that pixelSize rejects gives null instead of a bitmap.
    if (!ResourceBitmap::pixelSize(size, width, height))
        return nullptr;
    return D2DBitmap::create(getWICImagingFactory(), width, height);
}

PlatformBitmapPtr Win32Factory::createBitmap(const CResourceDescription& desc) const noexcept
{
    const std::string name = ResourceBitmap::fileName(desc);
    // The name is screened by isSafeName before it is joined to the folder. The empty check also
    // guards path.back() below.
    if (!ResourceBitmap::isSafeName(name) || !impl->hasResourceBasePath ||
        impl->resourceBasePath.empty())
        return nullptr;
    std::string path = impl->resourceBasePath;
    // A separator is added only when missing. For example, a folder ending in "res" with name
    // "knob.png" becomes "res\knob.png", while one already ending in "/" is joined as is.
    if (path.back() != '\\' && path.back() != '/')
        path += '\\';
    return D2DBitmap::loadPNG(getWICImagingFactory(), path + name);
}

PlatformBitmapPtr Win32Factory::createBitmapFromPath(UTF8StringPtr absolutePath) const noexcept
{
    // A null path gives null without touching WIC.
    if (!absolutePath)
        return nullptr;
    return D2DBitmap::loadPNG(getWICImagingFactory(), std::string(absolutePath));
}

PlatformBitmapPtr Win32Factory::createBitmapFromMemory(const void* ptr,
                                                       uint32_t memSize) const noexcept
{
    return D2DBitmap::loadPNG(getWICImagingFactory(), ptr, memSize);
}

PNGBitmapBuffer
Win32Factory::createBitmapMemoryPNGRepresentation(const PlatformBitmapPtr& bitmap) const noexcept
{
    // Only bitmaps this factory made as D2DBitmap can be encoded; any other gives an empty buffer.
    if (auto d2dBitmap = bitmap.cast<D2DBitmap>())
        return d2dBitmap->encodePNG(getWICImagingFactory());
    return {};
}

std::unique_ptr<IDrawDevice>
Win32Factory::createBitmapDrawDevice(const PlatformBitmapPtr& bitmap) const noexcept
{
    // Any bitmap that is not a D2DBitmap gets no draw device.
    if (auto d2dBitmap = bitmap.cast<D2DBitmap>())
        return D2DDrawDevice::forBitmap(*d2dBitmap);
    return nullptr;
}

bool Win32Factory::getAllFontFamilies(const FontFamilyCallback& callback) const noexcept
{
    return D2DFonts::getAllFamilies(callback);
}

} // namespace VSTGUI
