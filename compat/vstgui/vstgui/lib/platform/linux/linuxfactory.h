// The Linux platform factory: cairo bitmaps and drawing, and the folder
// bitmaps and fonts are loaded from.
#pragma once

#include "../platformfactory.h"
#include <functional>
#include <string>

namespace VSTGUI
{

class LinuxFactory final : public IPlatformFactory
{
public:
    using WindowMaker = std::function<PlatformWindowPtr(PlatformType parentType)>;

    explicit LinuxFactory(void* soHandle);
    ~LinuxFactory() noexcept override;

    /** the module handle given to init */
    void* getInstance() const noexcept { return soHandle; }

    /** the folder that bitmap names are resolved in */
    void setResourcePath(const std::string& path) const noexcept;
    std::string getResourcePath() const noexcept;

    /** installs the maker of windows for createWindow */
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

    const LinuxFactory* asLinuxFactory() const noexcept override { return this; }
    const MacFactory* asMacFactory() const noexcept override { return nullptr; }
    const Win32Factory* asWin32Factory() const noexcept override { return nullptr; }

private:
    void* soHandle;
    mutable std::string resourcePath;
    mutable WindowMaker windowMaker;
};

} // namespace VSTGUI
