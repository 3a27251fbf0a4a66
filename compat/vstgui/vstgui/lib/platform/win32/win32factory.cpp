#include "win32factory.h"

#include "../../cresourcedescription.h"
#include "comptr.h"
#include "direct2d/d2dbitmap.h"

#include <windows.h>
#include <wincodec.h>

#include <cmath>
#include <cstdio>

namespace VSTGUI
{
namespace
{

// A resource name must stay inside the resource folder: no drive, no root,
// no ".." component (either separator counts), no empty name.
bool isSafeResourceName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find_first_of(std::string(":\0", 2)) != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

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

PlatformWindowPtr Win32Factory::createWindow(PlatformType /*parentType*/) const noexcept
{
    // No Win32 child window yet: a frame cannot open on Windows, so the
    // editor's attached answers kResultFalse.
    return nullptr;
}

PlatformBitmapPtr Win32Factory::createBitmap(const CPoint& size) const noexcept
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1. || size.y < 1. ||
        size.x > 1e6 || size.y > 1e6)
        return nullptr;
    return D2DBitmap::create(getWICImagingFactory(), static_cast<int32_t>(std::ceil(size.x)),
                             static_cast<int32_t>(std::ceil(size.y)));
}

PlatformBitmapPtr Win32Factory::createBitmap(const CResourceDescription& desc) const noexcept
{
    std::string name;
    if (desc.type == CResourceDescription::kStringType && desc.u.name)
        name = desc.u.name;
    else if (desc.type == CResourceDescription::kIntegerType && desc.u.id >= 0)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "bmp%05d.png", static_cast<int>(desc.u.id));
        name = buffer;
    }
    if (!isSafeResourceName(name) || !impl->hasResourceBasePath || impl->resourceBasePath.empty())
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
