// The platform factory: ticks, bitmaps and windows of the running platform.
#pragma once

#include "../cpoint.h"
#include "../vstguifwd.h"
#include "idrawdevice.h"
#include "iplatformbitmap.h"
#include "iplatformwindow.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI
{

using PNGBitmapBuffer = std::vector<uint8_t>;
/** called with each font family name; answers whether to go on */
using FontFamilyCallback = std::function<bool(const std::string&)>;

class IPlatformFactory
{
public:
    virtual ~IPlatformFactory() noexcept = default;

    /** milliseconds of a monotonic clock */
    virtual uint64_t getTicks() const noexcept = 0;

    /** a platform window that can open inside a parent of parentType; null
     *  when the platform has none for it */
    virtual PlatformWindowPtr createWindow(PlatformType parentType) const noexcept = 0;

    /** an empty (transparent) bitmap of size pixels */
    virtual PlatformBitmapPtr createBitmap(const CPoint& size) const noexcept = 0;
    /** a PNG named by desc in the resource folder; null when it cannot be read */
    virtual PlatformBitmapPtr createBitmap(const CResourceDescription& desc) const noexcept = 0;
    virtual PlatformBitmapPtr createBitmapFromPath(UTF8StringPtr absolutePath) const noexcept = 0;
    virtual PlatformBitmapPtr createBitmapFromMemory(const void* ptr,
                                                     uint32_t memSize) const noexcept = 0;
    virtual PNGBitmapBuffer
    createBitmapMemoryPNGRepresentation(const PlatformBitmapPtr& bitmap) const noexcept = 0;
    /** a draw device painting into bitmap (off-screen drawing) */
    virtual std::unique_ptr<IDrawDevice>
    createBitmapDrawDevice(const PlatformBitmapPtr& bitmap) const noexcept = 0;

    /** calls back with every font family text can be drawn in: the ones
     *  the bundle ships in its resources' Fonts folder first */
    virtual bool getAllFontFamilies(const FontFamilyCallback& callback) const noexcept = 0;

    virtual const LinuxFactory* asLinuxFactory() const noexcept = 0;
    virtual const MacFactory* asMacFactory() const noexcept = 0;
    virtual const Win32Factory* asWin32Factory() const noexcept = 0;
};

/** the factory init () made (made on first use when init was not called) */
const IPlatformFactory& getPlatformFactory();

} // namespace VSTGUI
