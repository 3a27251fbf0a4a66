#include "win32factory.h"

#include "../../cresourcedescription.h"
#include "../common/resourcebitmap.h"
#include "comptr.h"
#include "direct2d/d2dbitmap.h"
#include "win32window.h"

#include <windows.h>
#include <wincodec.h>


namespace VSTGUI
{
struct Win32Factory::Impl
{
    HINSTANCE instance;
    std::string resourceBasePath;
    bool hasResourceBasePath{false};
    // COM is this thread's from construction to destruction, as WIC needs.
    bool comInitialized{false};
    COM::Ptr<IWICImagingFactory> wicFactory;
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
    impl->wicFactory.reset();
    if (impl->comInitialized)
        CoUninitialize();
}

HINSTANCE Win32Factory::getInstance() const noexcept
{
    return impl->instance;
}

void Win32Factory::setResourceBasePath(const UTF8String& path) const noexcept
{
    impl->resourceBasePath = path.getString();
    impl->hasResourceBasePath = true;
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
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(impl->wicFactory.adoptPtr()));
    return impl->wicFactory.get();
}

uint64_t Win32Factory::getTicks() const noexcept
{
    return GetTickCount64();
}

PlatformWindowPtr Win32Factory::createWindow(PlatformType parentType) const noexcept
{
    if (parentType != PlatformType::kHWND && parentType != PlatformType::kDefaultNative)
        return nullptr;
    return makeOwned<Win32Window>();
}

PlatformBitmapPtr Win32Factory::createBitmap(const CPoint& size) const noexcept
{
    int32_t width = 0;
    int32_t height = 0;
    if (!ResourceBitmap::pixelSize(size, width, height))
        return nullptr;
    return D2DBitmap::create(getWICImagingFactory(), width, height);
}

PlatformBitmapPtr Win32Factory::createBitmap(const CResourceDescription& desc) const noexcept
{
    const std::string name = ResourceBitmap::fileName(desc);
    if (!ResourceBitmap::isSafeName(name) || !impl->hasResourceBasePath ||
        impl->resourceBasePath.empty())
        return nullptr;
    std::string path = impl->resourceBasePath;
    if (path.back() != '\\' && path.back() != '/')
        path += '\\';
    return D2DBitmap::loadPNG(getWICImagingFactory(), path + name);
}

PlatformBitmapPtr Win32Factory::createBitmapFromPath(UTF8StringPtr absolutePath) const noexcept
{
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
    if (auto d2dBitmap = bitmap.cast<D2DBitmap>())
        return d2dBitmap->encodePNG(getWICImagingFactory());
    return {};
}

std::unique_ptr<IDrawDevice>
Win32Factory::createBitmapDrawDevice(const PlatformBitmapPtr& /*bitmap*/) const noexcept
{
    // No Direct2D draw device yet: nothing draws on Windows.
    return nullptr;
}

} // namespace VSTGUI
