// The UI description reader on arbitrary bytes: parse, then build every
// template and read back every view's attributes and every named resource.
// Nothing is drawn; bitmaps come from a folder that does not exist.
#include "testswatch.h"

#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

using namespace VSTGUI;

namespace
{

// Asks the factory for each view's full attribute set, walking containers depth first. The results
// are discarded; the call exists to run every creator's read-back on views built from arbitrary
// input.
void readBack(CView* view, const UIDescription& description, const UIViewFactory& factory)
{
    UIAttributes attributes;
    factory.getAttributesForView(view, &description, attributes);
    if (auto* container = view->asViewContainer())
    {
        for (const auto& child : container->getChildren())
            readBack(child.get(), description, factory);
    }
}

// The names list holds pointers owned by the description and is cleared between resource kinds, so
// each loop sees only one kind. Each resource is fetched by name and then looked up again, running
// the name maps both ways.
void exercise(const UIDescription& description)
{
    const auto* factory = dynamic_cast<const UIViewFactory*>(description.getViewFactory());
    std::list<const std::string*> names;
    description.collectTemplateViewNames(names);
    for (const auto* name : names)
    {
        // Templates that fail to build give nullptr and are skipped. Views that are made are
        // released with forget, since no frame holds them.
        if (CView* view = description.createView(name->c_str(), nullptr))
        {
            if (factory)
                readBack(view, description, *factory);
            view->forget();
        }
    }
    names.clear();
    description.collectColorNames(names);
    for (const auto* name : names)
    {
        CColor color;
        if (description.getColor(name->c_str(), color))
            description.lookupColorName(color);
    }
    names.clear();
    description.collectBitmapNames(names);
    for (const auto* name : names)
        description.lookupBitmapName(description.getBitmap(name->c_str()));
    names.clear();
    description.collectFontNames(names);
    for (const auto* name : names)
        description.lookupFontName(description.getFont(name->c_str()));
    names.clear();
    description.collectControlTagNames(names);
    for (const auto* name : names)
        description.lookupControlTagName(description.getTagForName(name->c_str()));
}

} // namespace

// The statics run once per process: the swatch creator stays registered across all inputs. The
// Linux resource path points at a folder that does not exist, so no bitmap entry can load a file.
// The return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FenrowTest::TestSwatchCreator swatchCreator;
    static const bool folderSet = []
    {
        if (const auto* factory = getPlatformFactory().asLinuxFactory())
            factory->setResourcePath("/nonexistent/fenrow-uidesc-fuzz");
        return true;
    }();
    (void)folderSet;
    Xml::MemoryContentProvider content(data, static_cast<uint32_t>(size));
    auto description = makeOwned<UIDescription>(&content);
    // Inputs that do not parse are dropped without being exercised.
    if (description->parse())
        exercise(*description);
    return 0;
}
