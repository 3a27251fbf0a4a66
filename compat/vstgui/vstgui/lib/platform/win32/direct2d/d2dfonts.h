// The DirectWrite faces text is drawn with. A family the bundle ships in
// the Fonts folder of its resources comes from there (a custom font
// collection of that folder's files), so the panel looks alike on every
// machine; any other family, or every family when the folder is missing,
// comes from the system's fonts by name.
#pragma once

#include "../../../cfont.h"
#include "../../platformfactory.h"

#include <dwrite.h>

#include <memory>
#include <string>

namespace VSTGUI
{
namespace D2DFonts
{

/** every DirectWrite object held for text; the platform factory owns it,
 *  and the functions below use it while it lives (none without it) */
class Fonts
{
public:
    Fonts();
    ~Fonts() noexcept;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

/** the face a font description draws with, and its design metrics; the
 *  face stays valid until the resource folder changes or terminate */
struct Face
{
    IDWriteFontFace* face{nullptr};
    DWRITE_FONT_METRICS metrics{};
};
Face faceFor(const CFontDesc& font);

/** the file a font description's face is read from (UTF-8); empty when
 *  unknown */
std::string fileOf(const CFontDesc& font);

/** the family names of the bundle's fonts, then the system's */
bool getAllFamilies(const FontFamilyCallback& callback);

} // namespace D2DFonts
} // namespace VSTGUI
