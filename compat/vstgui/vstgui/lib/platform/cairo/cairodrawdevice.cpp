/*
 * Draws shapes, bitmaps and text for VSTGUI through a cairo context, and resolves the fonts it
 * uses. Each draw call brackets its work with begin, which saves the cairo state, clips and sets
 * the transform, and end, which restores it, so no call leaks state into the next. Fonts come from
 * one process-wide FontFaceCache keyed by family name and bold/italic style. Files in the resource
 * folder's Fonts directory come first, fontconfig matches the rest, and cairo's toy sans-serif
 * face is the last fallback. The cache drops its faces when the resource path changes.
 */
#include "cairodrawdevice.h"
#include "../../cfont.h"
#include "../common/drawgeometry.h"
#include "../linux/linuxfactory.h"
#include "cairobitmap.h"
#include <algorithm>
#include <cairo-ft.h>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{
namespace Cairo
{
namespace
{

// Compares byte by byte with ASCII case folding, e.g. ".TTF" equals ".ttf". It is used for file
// extensions and family names.
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}

// FreeType for the faces of font files. Never ended: cairo keeps faces in
// caches of its own as long as the process lives.
FT_Library freeType()
{
    // Runs once. If FreeType fails to start, the library stays null and every later faceOfFile
    // call returns null.
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Only the address of this key matters; cairo uses it to identify the FreeType face stored on each
// cairo face.
const cairo_user_data_key_t kFreeTypeFaceKey{};

// A cairo face of the first face in a font file; it ends the FreeType face
// when cairo lets it go.
cairo_font_face_t* faceOfFile(const std::string& path, std::string& family, int32_t& style)
{
    FT_Face ftFace = nullptr;
    // Opens face index 0 only, so the extra faces of a collection file are not seen.
    if (!freeType() || FT_New_Face(freeType(), path.c_str(), 0, &ftFace) != 0)
        return nullptr;
    // Skips bitmap-only fonts and faces without a family name, which could not be found by name.
    if (!ftFace->family_name || !FT_IS_SCALABLE(ftFace))
    {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    family = ftFace->family_name;
    style = ((ftFace->style_flags & FT_STYLE_FLAG_BOLD) ? kBoldFace : 0) |
            ((ftFace->style_flags & FT_STYLE_FLAG_ITALIC) ? kItalicFace : 0);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // The destroy callback ends the FreeType face when cairo drops its last reference. If
    // attaching fails, both are released here instead.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, ftFace,
                                      [](void* data)
                                      { FT_Done_Face(static_cast<FT_Face>(data)); }) !=
            CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    return face;
}

// The faces of the font files the bundle ships in its resources' Fonts
// folder, so the panel draws with them and not with whatever fontconfig
// would pick for the name.
class BundleFaces
{
public:
    BundleFaces() = default;
    BundleFaces(const BundleFaces&) = delete;
    BundleFaces& operator=(const BundleFaces&) = delete;
    ~BundleFaces() { clear(); }

    // Clears first, so a reload never keeps faces from an earlier folder. A missing folder sets
    // error and leaves the list empty.
    void load(const std::string& folder)
    {
        clear();
        std::error_code error;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        {
            const auto extension = entry.path().extension().string();
            if (entry.is_regular_file(error) &&
                (sameName(extension, ".ttf") || sameName(extension, ".otf")))
                files.push_back(entry.path().string());
        }
        // Sorting by path makes find deterministic: when two files share a family and style, the
        // alphabetically first one wins.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
        {
            Entry entry;
            entry.file = file;
            // Files FreeType cannot use are left out.
            if ((entry.face = faceOfFile(file, entry.family, entry.style)))
                entries.push_back(entry);
        }
    }

    struct Entry
    {
        std::string family;
        int32_t style{0};
        std::string file;
        cairo_font_face_t* face{nullptr};
    };

    /** the face of that family and style, or null */
    const Entry* find(const std::string& family, int32_t style) const
    {
        for (const auto& entry : entries)
        {
            if (entry.style == style && sameName(entry.family, family))
                return &entry;
        }
        return nullptr;
    }

    // Reports each family once, in file order. If the callback returns false, iteration stops and
    // false is returned.
    template <typename Callback> bool forEachFamily(Callback&& callback) const
    {
        std::vector<std::string> seen;
        for (const auto& entry : entries)
        {
            if (std::find(seen.begin(), seen.end(), entry.family) != seen.end())
                continue;
            seen.push_back(entry.family);
            if (!callback(entry.family))
                return false;
        }
        return true;
    }

private:
    // Each entry holds one face reference of its own, released here.
    void clear()
    {
        for (auto& entry : entries)
            cairo_font_face_destroy(entry.face);
        entries.clear();
    }

    std::vector<Entry> entries;
};

// Empty when the factory is not the Linux one, which turns bundled fonts off.
std::string resourcePath()
{
    const auto* factory = getPlatformFactory().asLinuxFactory();
    return factory ? factory->getResourcePath() : std::string();
}

// A face and the file it is read from (empty when unknown).
struct FileFace
{
    cairo_font_face_t* face{nullptr};
    std::string file;
};

// One face per family and style; they follow the resource folder, since a
// bundle's folder may ship other fonts than the folder before.
class FontFaceCache
{
public:
    ~FontFaceCache() { clear(); }

    // The returned reference, and the face in it, stay valid until a later call sees a changed
    // resource folder and clears the map.
    const FileFace& get(const CFontDesc& font)
    {
        followResourceFolder();
        // Other style bits are ignored; for example, bold plus underline is keyed as plain bold.
        const auto style = font.getStyle() & (kBoldFace | kItalicFace);
        auto key = std::make_pair(font.getName().getString(), style);
        auto it = faces.find(key);
        if (it == faces.end())
        {
            const auto* entry = bundled.find(key.first, style);
            // Adds a reference, so the map and BundleFaces each own one and either can release its
            // own.
            FileFace face = entry ? FileFace{cairo_font_face_reference(entry->face), entry->file}
                                  : create(key.first, style);
            it = faces.emplace(key, face).first;
        }
        return it->second;
    }

    const BundleFaces& bundleFaces()
    {
        followResourceFolder();
        return bundled;
    }

private:
    // folderKnown keeps an empty path from looking the same as "never checked", so an empty path
    // is also handled only once.
    void followResourceFolder()
    {
        const std::string current = resourcePath();
        if (folderKnown && current == folder)
            return;
        // Cached faces may come from the old folder's files, so they are dropped before that
        // folder's faces are reloaded.
        clear();
        folder = current;
        folderKnown = true;
        if (!folder.empty())
            bundled.load((std::filesystem::path(folder) / "Fonts").string());
    }

    void clear()
    {
        for (auto& entry : faces)
            cairo_font_face_destroy(entry.second.face);
        faces.clear();
    }

    static FileFace create(const std::string& family, int32_t style)
    {
        cairo_font_face_t* face = nullptr;
        std::string file;
        if (auto pattern = FcPatternCreate())
        {
            // An empty family is asked for as sans-serif.
            FcPatternAddString(
                pattern, FC_FAMILY,
                reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT,
                                (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT,
                                (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            // Both substitution steps must run before FcFontMatch so the pattern carries the
            // configured and default values.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (auto match = FcFontMatch(nullptr, pattern, &result))
            {
                face = cairo_ft_font_face_create_for_pattern(match);
                FcChar8* path = nullptr;
                // The matched file path is kept for fontFileFor. It stays empty if fontconfig
                // reports none.
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        // Falls back to cairo's toy face, which has no file, so fontFileFor returns an empty
        // string for it.
        if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
        {
            if (face)
                cairo_font_face_destroy(face);
            face = cairo_toy_font_face_create(
                "sans-serif",
                (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            file.clear();
        }
        return {face, file};
    }

    std::string folder;
    bool folderKnown{false};
    BundleFaces bundled;
    std::map<std::pair<std::string, int32_t>, FileFace> faces;
};

// Built on first use and kept until the process exits.
FontFaceCache& fontFaceCache()
{
    static FontFaceCache cache;
    return cache;
}

} // namespace

cairo_font_face_t* fontFaceFor(const CFontDesc& font)
{
    return fontFaceCache().get(font).face;
}

std::string fontFileFor(const CFontDesc& font)
{
    return fontFaceCache().get(font).file;
}

// Lists bundled families first, then fontconfig's families sorted and deduplicated. A family
// present in both is reported twice. It returns false only for an empty callback; stopping early
// still returns true.
bool forEachFontFamily(const FontFamilyCallback& callback)
{
    if (!callback)
        return false;
    if (!fontFaceCache().bundleFaces().forEachFamily(callback))
        return true;
    // then every family fontconfig knows, each once
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* list = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    // The set both sorts the families and removes duplicates, since fontconfig lists one entry per
    // face.
    std::set<std::string> families;
    for (int i = 0; list && i < list->nfont; ++i)
    {
        FcChar8* family = nullptr;
        if (FcPatternGetString(list->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.insert(reinterpret_cast<const char*>(family));
    }
    if (list)
        FcFontSetDestroy(list);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    for (const auto& family : families)
    {
        if (!callback(family))
            break;
    }
    return true;
}

DrawDevice::DrawDevice(cairo_surface_t* surface) : cr(cairo_create(surface)) {}

DrawDevice::~DrawDevice() noexcept
{
    // Flushes so pending drawing reaches the target surface before the context goes away.
    flush();
    cairo_destroy(cr);
}

void DrawDevice::flush()
{
    cairo_surface_flush(cairo_get_target(cr));
}

// Returns false for an empty or non-finite clip, and then nothing has been saved. The clip is
// applied under the identity matrix, so it is in device pixels.
bool DrawDevice::begin(const DrawDeviceState& state)
{
    if (state.clip.isEmpty() || !isFiniteRect(state.clip))
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, state.clip.left, state.clip.top, state.clip.getWidth(),
                    state.clip.getHeight());
    cairo_clip(cr);
    const auto& t = state.transform;
    cairo_matrix_t matrix;
    // cairo's order is xx, yx, xy, yy, x0, y0, so m21 is passed as yx and m12 as xy.
    cairo_matrix_init(&matrix, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
    // A zero determinant cannot be inverted by cairo; for example, m11 = 2 with m22 = 0 and no
    // shear. The restore balances the save above.
    if (t.m11 * t.m22 - t.m12 * t.m21 == 0.)
    {
        cairo_restore(cr);
        return false;
    }
    cairo_set_matrix(cr, &matrix);
    cairo_set_antialias(cr, state.antiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    return true;
}

void DrawDevice::end()
{
    cairo_restore(cr);
}

void DrawDevice::setColor(const CColor& color, float globalAlpha)
{
    cairo_set_source_rgba(cr, color.normRed(), color.normGreen(), color.normBlue(),
                          color.normAlpha() * globalAlpha);
}

// fill_preserve keeps the path for the stroke that follows. The final new_path clears it for the
// next shape.
void DrawDevice::finishShape(CDrawStyle style, const DrawDevicePaint& paint, float globalAlpha)
{
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        setColor(paint.fillColor, globalAlpha);
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        setColor(paint.frameColor, globalAlpha);
        cairo_set_line_width(cr, paint.lineWidth);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

void DrawDevice::drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                          const DrawDevicePaint& paint)
{
    if (!isFiniteRect(rect) || !begin(state))
        return;
    const CRect r = shapeRect(rect, style, paint.lineWidth);
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    finishShape(style, paint, state.globalAlpha);
    end();
}

void DrawDevice::drawEllipse(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                             const DrawDevicePaint& paint)
{
    CRect outline(rect);
    outline.normalize();
    if (!isFiniteRect(outline) || outline.isEmpty() || !begin(state))
        return;
    const CRect r = shapeRect(rect, style, paint.lineWidth);
    if (r.getWidth() > 0. && r.getHeight() > 0.)
    {
        // The scale changes only the path being built. Restoring before the stroke keeps the line
        // width even instead of stretched by the radii.
        cairo_save(cr);
        const auto center = r.getCenter();
        cairo_translate(cr, center.x, center.y);
        cairo_scale(cr, r.getWidth() / 2., r.getHeight() / 2.);
        // A unit circle scaled by the half sizes; for example, a 40 × 20 rect gives radii 20 and
        // 10.
        cairo_arc(cr, 0., 0., 1., 0., 2. * M_PI);
        cairo_restore(cr);
        finishShape(style, paint, state.globalAlpha);
    }
    end();
}

void DrawDevice::drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end_,
                          const DrawDevicePaint& paint)
{
    if (!begin(state))
        return;
    cairo_move_to(cr, start.x, start.y);
    cairo_line_to(cr, end_.x, end_.y);
    setColor(paint.frameColor, state.globalAlpha);
    cairo_set_line_width(cr, paint.lineWidth);
    cairo_stroke(cr);
    end();
}

void DrawDevice::drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap,
                            const CRect& sourceRect, const CRect& destRect, float alpha)
{
    // Bitmaps from other back ends are skipped without drawing.
    auto cairoBitmap = dynamic_cast<Bitmap*>(&bitmap);
    if (!cairoBitmap)
        return;
    const auto placement = placeBitmapPart(bitmap.getSize(), sourceRect, destRect);
    if (!placement || !begin(state))
        return;
    // the part's pixels as a surface of their own, padded at the edges
    const CRect& pixels = placement->pixels;
    // Makes a view of the source part sharing the bitmap's pixels. It is released after painting.
    auto part = cairo_surface_create_for_rectangle(
        cairoBitmap->getSurface(), pixels.left, pixels.top, pixels.getWidth(), pixels.getHeight());
    const CRect& visible = placement->visible;
    cairo_rectangle(cr, visible.left, visible.top, visible.getWidth(), visible.getHeight());
    cairo_clip(cr);
    cairo_translate(cr, placement->pixelsDest.left, placement->pixelsDest.top);
    cairo_scale(cr, placement->scale.x, placement->scale.y);
    cairo_set_source_surface(cr, part, 0., 0.);
    // PAD repeats the edge pixels, so filtering at the part's borders does not blend in
    // transparency from outside it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The per-call alpha and the global alpha multiply; for example, 0.5 and 0.5 paint at 0.25.
    cairo_paint_with_alpha(cr, static_cast<double>(alpha) * state.globalAlpha);
    cairo_surface_destroy(part);
    end();
}

void DrawDevice::clearRect(const DrawDeviceState& state, const CRect& rect)
{
    if (!isFiniteRect(rect) || !begin(state))
        return;
    // CLEAR makes the pixels transparent. end's restore brings back the previous operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
    end();
}

void DrawDevice::selectFont(const CFontDesc& font)
{
    cairo_set_font_face(cr, fontFaceFor(font));
    // Sizes of zero or less are drawn at 12.
    cairo_set_font_size(cr, font.getSize() > 0. ? font.getSize() : 12.);
}

void DrawDevice::drawString(const DrawDeviceState& state, const UTF8String& text,
                            const CPoint& origin, const CFontDesc& font, const CColor& color)
{
    if (text.empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !begin(state))
        return;
    selectFont(font);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, state.antiAliasing ? CAIRO_ANTIALIAS_GRAY
                                                                 : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    setColor(color, state.globalAlpha);
    cairo_move_to(cr, origin.x, origin.y);
    // cairo expects UTF-8 here, which is what UTF8String holds.
    cairo_show_text(cr, text.data());
    end();
}

CCoord DrawDevice::getStringWidth(const UTF8String& text, const CFontDesc& font)
{
    if (text.empty())
        return 0.;
    // Does not use begin. It saves and resets the matrix itself, so the width is in font units and
    // does not depend on any transform left on the context.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    selectFont(font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.data(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

DrawDeviceFontMetrics DrawDevice::getFontMetrics(const CFontDesc& font)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    selectFont(font);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    cairo_restore(cr);
    // Only ascent and descent are returned; the other cairo font extents are dropped.
    return {extents.ascent, extents.descent};
}

} // namespace Cairo
} // namespace VSTGUI
