// The Windows platform factory: WIC bitmaps, Direct2D drawing with
// DirectWrite text, and the folder bitmaps, fonts and UI descriptions are
// loaded from (the bundle's resources folder).
#pragma once

#include "../../cstring.h"
#include "../../optional.h"
#include "../platformfactory.h"

#include <functional>
#include <memory>

struct ID2D1Factory;
struct IDWriteFactory;
struct IWICImagingFactory;

namespace VSTGUI
{

class Win32Factory final : public IPlatformFactory
{
public:
    using WindowMaker = std::function<PlatformWindowPtr(PlatformType parentType)>;

    explicit Win32Factory(HINSTANCE instance);
    ~Win32Factory() noexcept override;

    /** the module handle given to init */
    HINSTANCE getInstance() const noexcept;
    /** the folder that bitmap and file names are resolved in (UTF-8) */
    void setResourceBasePath(const UTF8String& path) const noexcept;
    Optional<UTF8String> getResourceBasePath() const noexcept;

    /** made on first use on the calling thread; null when COM has none */
    IWICImagingFactory* getWICImagingFactory() const noexcept;
    /** made on first use, for the UI thread (single-threaded); null when
     *  the system has no Direct2D */
    ID2D1Factory* getD2DFactory() const noexcept;
    /** made on first use (the shared factory); null when the system has
     *  no DirectWrite */
    IDWriteFactory* getDirectWriteFactory() const noexcept;

    /** installs a maker of windows for createWindow (tests make off-screen
     *  windows with it) */
    void setWindowMaker(WindowMaker maker) const noexcept;

    uint64_t getTicks() const noexcept override;
    PlatformWindowPtr createWindow(PlatformType parentType) const noexcept override;
    PlatformBitmapPtr createBitmap(const CPoint& size) const noexcept override;
    PlatformBitmapPtr createBitmap(const CResourceDescription& desc) const noexcept override;
    PlatformBitmapPtr createBitmapFromPath(UTF8StringPtr absolutePath) const noexcept override;
    PlatformBitmapPtr createBitmapFromMemory(const void* ptr,
                                             uint32_t memSize) const noexcept override;
    PNGBitmapBuffer
    createBitmapMemoryPNGRepresentation(const PlatformBitmapPtr& bitmap) const noexcept override;
    std::unique_ptr<IDrawDevice>
    createBitmapDrawDevice(const PlatformBitmapPtr& bitmap) const noexcept override;
    bool getAllFontFamilies(const FontFamilyCallback& callback) const noexcept override;

    const LinuxFactory* asLinuxFactory() const noexcept override { return nullptr; }
    const MacFactory* asMacFactory() const noexcept override { return nullptr; }
    const Win32Factory* asWin32Factory() const noexcept override { return this; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
