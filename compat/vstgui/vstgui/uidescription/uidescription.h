// A UI description read from an XML ".uidesc" file: templates of view trees,
// and the bitmaps, colours, fonts, control tags, variables and custom
// attribute sets they refer to by name.
#pragma once

#include "../lib/cresourcedescription.h"
#include "iuidescription.h"
#include "xmlparser.h"

#include <list>
#include <memory>
#include <string>

namespace VSTGUI
{

class UIDescription : public NonAtomicReferenceCounted, public IUIDescription
{
public:
    // Reads the named file from the library's resource folder (an absolute
    // path is taken as it is).
    explicit UIDescription(const CResourceDescription& uidescFile,
                           IViewFactory* viewFactory = nullptr);
    // Reads what the provider hands over; the provider must outlive parse().
    explicit UIDescription(Xml::IContentProvider* xmlContentProvider,
                           IViewFactory* viewFactory = nullptr);
    ~UIDescription() noexcept override;

    // Reads the description. False for a missing, oversized or malformed
    // file, one with a document type declaration or entities, or one past
    // the nesting and size limits; the description is then empty.
    virtual bool parse();

    UTF8StringPtr getFilePath() const;
    const UIAttributes* getViewAttributes(UTF8StringPtr name) const;
    void setController(IController* controller) const;

    // IUIDescription
    CView* createView(UTF8StringPtr name, IController* controller) const override;
    CBitmap* getBitmap(UTF8StringPtr name) const override;
    CFontRef getFont(UTF8StringPtr name) const override;
    bool getColor(UTF8StringPtr name, CColor& color) const override;
    int32_t getTagForName(UTF8StringPtr name) const override;
    IControlListener* getControlListener(UTF8StringPtr name) const override;
    IController* getController() const override;
    UTF8StringPtr lookupColorName(const CColor& color) const override;
    UTF8StringPtr lookupFontName(const CFontRef font) const override;
    UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) const override;
    UTF8StringPtr lookupControlTagName(const int32_t tag) const override;
    bool getVariable(UTF8StringPtr name, double& value) const override;
    bool getVariable(UTF8StringPtr name, std::string& value) const override;
    void collectTemplateViewNames(std::list<const std::string*>& names) const override;
    void collectColorNames(std::list<const std::string*>& names) const override;
    void collectFontNames(std::list<const std::string*>& names) const override;
    void collectBitmapNames(std::list<const std::string*>& names) const override;
    void collectControlTagNames(std::list<const std::string*>& names) const override;
    const IViewFactory* getViewFactory() const override;
    // Takes over the caller's reference to attr.
    bool setCustomAttributes(UTF8StringPtr name, UIAttributes* attr) override;
    UIAttributes* getCustomAttributes(UTF8StringPtr name) const override;
    UIAttributes* getCustomAttributes(UTF8StringPtr name, bool create);

    bool hasColorName(UTF8StringPtr name) const;
    bool hasTagName(UTF8StringPtr name) const;
    bool hasFontName(UTF8StringPtr name) const;
    bool hasBitmapName(UTF8StringPtr name) const;

    // "#rrggbb" or "#rrggbbaa" in hexadecimal.
    static bool parseColor(const std::string& colorString, CColor& color);

    // Bounds on what parse() accepts; anything beyond fails the parse.
    static constexpr size_t kMaxFileSize = 8 * 1024 * 1024;
    static constexpr size_t kMaxDepth = 64;
    static constexpr size_t kMaxElements = 100000;
    static constexpr size_t kMaxAttributesPerElement = 256;
    static constexpr size_t kMaxAttributeValueLength = 64 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
