/*
 * Keeps one process-wide map from class name to view creator, guarded by a mutex and seeded with
 * the stock creators on first access, and works on views through chains of creators linked by
 * their base-view names. Creation walks from the named class toward its bases until a creator
 * makes a view, then applies attributes from the base end up. Reading a view back walks from its
 * own class outward, so the most specific creator answers first. The lock is held only for map
 * access, so no creator method runs under it.
 */
#include "uiviewfactory.h"

#include "../lib/cview.h"
#include "detail/viewclassname.h"
#include "uiattributes.h"
#include "uiviewcreator.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace VSTGUI
{
namespace
{

// More links than any real class chain has: a longer chain is a loop of
// base names, and the walk stops there.
constexpr size_t kMaxChainLength = 32;

// A name holds at most one creator, and the map keeps pointers rather than copies, so each creator
// must outlive its entry.
struct CreatorRegistry
{
    std::mutex mutex;
    std::unordered_map<std::string, const IViewCreator*> creators;
};

// Function-local: creators register from static objects whose order of
// construction is unknown.
CreatorRegistry& rawRegistry()
{
    static CreatorRegistry registry;
    return registry;
}

void insertCreator(const IViewCreator& creator)
{
    const IdStringPtr name = creator.getViewName();
    // A creator without a name could never be found by class, so it is not stored.
    if (name == nullptr || *name == '\0')
        return;
    auto& registry = rawRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Assignment rather than insert, so a later registration under the same name replaces the
    // earlier one.
    registry.creators[name] = &creator;
}

// The library's own creators join the registry the first time anyone
// touches it, so a static library cannot drop them unseen.
CreatorRegistry& registry()
{
    // The lambda runs once, on the first call to registry(); insertCreator locks the raw registry
    // itself, so no lock is held here.
    static const bool stockRegistered = []
    {
        UIViewCreator::forEachStockCreator(insertCreator);
        return true;
    }();
    (void)stockRegistered;
    return rawRegistry();
}

const IViewCreator* findCreator(const std::string& name)
{
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const auto it = reg.creators.find(name);
    return it == reg.creators.end() ? nullptr : it->second;
}

// The creator of `name` and those of its base classes, own class first.
std::vector<const IViewCreator*> creatorChain(IdStringPtr name)
{
    std::vector<const IViewCreator*> chain;
    // Stops on an empty name, a name with no creator, a creator already in the chain, or 32 links;
    // the anim knob's chain, for example, is its own creator, then the one under kCControl, then
    // the one under kCView and whatever that names as its base.
    while (name != nullptr && *name != '\0' && chain.size() < kMaxChainLength)
    {
        const IViewCreator* creator = findCreator(name);
        if (creator == nullptr || std::find(chain.begin(), chain.end(), creator) != chain.end())
            break;
        chain.push_back(creator);
        name = creator->getBaseViewName();
    }
    return chain;
}

// Base classes first, so a class's own attributes land on top of what its
// bases set (a knob's frames after the control's value range, for example).
bool applyChain(const std::vector<const IViewCreator*>& chain, CView* view,
                const UIAttributes& attributes, const IUIDescription* description)
{
    bool applied = false;
    // The apply call stands first so that || never skips it once an earlier creator has returned
    // true; the result is true if any creator applied something.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        applied = (*it)->apply(view, attributes, description) || applied;
    return applied;
}

} // namespace

void UIViewFactory::registerViewCreator(const IViewCreator& viewCreator)
{
    // Touching the registry first inserts the stock creators, so a caller's creator registered
    // under a stock name replaces the stock one instead of being overwritten by it afterwards.
    registry();
    insertCreator(viewCreator);
}

void UIViewFactory::unregisterViewCreator(const IViewCreator& viewCreator)
{
    const IdStringPtr name = viewCreator.getViewName();
    if (name == nullptr)
        return;
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const auto it = reg.creators.find(name);
    // Only the very creator passed in is removed; if a later registration has taken over the name,
    // that one stays.
    if (it != reg.creators.end() && it->second == &viewCreator)
        reg.creators.erase(it);
}

CView* UIViewFactory::createViewByName(const std::string* className, const UIAttributes& attributes,
                                       const IUIDescription* description) const
{
    // A description naming kCControl shows the fallback: ControlCreator makes nothing, so the
    // creator under kCView makes the view, the view is stamped with that name, and only that
    // creator and its bases apply attributes.
    const auto chain = creatorChain(className->c_str());
    if (chain.empty())
        return nullptr;
    // A creator that makes nothing leaves it to the nearest base that does.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        CView* view = chain[i]->create(attributes, description);
        if (view == nullptr)
            continue;
        // Creators before i are left out, because their apply expects a class that the created
        // view does not have.
        const std::vector<const IViewCreator*> applicable(chain.begin() + i, chain.end());
        Detail::setViewClassName(view, chain[i]->getViewName());
        applyChain(applicable, view, attributes, description);
        return view;
    }
    return nullptr;
}

CView* UIViewFactory::createView(const UIAttributes& attributes,
                                 const IUIDescription* description) const
{
    const std::string* className = attributes.getAttributeValue("class");
    if (className == nullptr)
        return nullptr;
    return createViewByName(className, attributes, description);
}

bool UIViewFactory::applyAttributeValues(CView* view, const UIAttributes& attributes,
                                         const IUIDescription* desc) const
{
    if (view == nullptr)
        return false;
    // The class name stamped on the view at creation decides which creators apply.
    return applyChain(creatorChain(getViewName(view)), view, attributes, desc);
}

bool UIViewFactory::applyCustomViewAttributeValues(CView* customView, IdStringPtr baseViewName,
                                                   const UIAttributes& attributes,
                                                   const IUIDescription* desc) const
{
    if (customView == nullptr)
        return false;
    const auto chain = creatorChain(baseViewName);
    if (chain.empty())
        return false;
    // Stamping the custom view with the base class name lets later reads through getViewName and
    // the attribute queries find this same chain.
    Detail::setViewClassName(customView, chain.front()->getViewName());
    return applyChain(chain, customView, attributes, desc);
}

IdStringPtr UIViewFactory::getViewName(CView* view) const
{
    return view ? Detail::getViewClassName(view) : nullptr;
}

bool UIViewFactory::getAttributeNamesForView(CView* view, StringList& attributeNames) const
{
    const auto chain = creatorChain(getViewName(view));
    for (const auto* creator : chain)
        creator->getAttributeNames(attributeNames);
    return !chain.empty();
}

bool UIViewFactory::getAttributeValue(CView* view, const std::string& attributeName,
                                      std::string& stringValue, const IUIDescription* desc) const
{
    for (const auto* creator : creatorChain(getViewName(view)))
    {
        if (creator->getAttributeValue(view, attributeName, stringValue, desc))
            return true;
    }
    return false;
}

IViewCreator::AttrType UIViewFactory::getAttributeType(CView* view,
                                                       const std::string& attributeName) const
{
    for (const auto* creator : creatorChain(getViewName(view)))
    {
        const auto type = creator->getAttributeType(attributeName);
        if (type != IViewCreator::kUnknownType)
            return type;
    }
    return IViewCreator::kUnknownType;
}

void UIViewFactory::collectRegisteredViewNames(StringPtrList& viewNames,
                                               IdStringPtr baseClassNameFilter) const
{
    auto& reg = registry();
    std::vector<std::pair<const std::string*, const IViewCreator*>> entries;
    {
        // The entries are copied under the lock and the chains are walked after it is released,
        // because creatorChain takes the same non-recursive mutex through findCreator.
        std::lock_guard<std::mutex> lock(reg.mutex);
        for (const auto& entry : reg.creators)
            entries.emplace_back(&entry.first, entry.second);
    }
    for (const auto& entry : entries)
    {
        if (baseClassNameFilter == nullptr)
        {
            // The pointers refer to the registry's own keys, which stay where they are for as long
            // as the entry is not erased.
            viewNames.push_back(entry.first);
            continue;
        }
        for (const auto* creator : creatorChain(entry.second->getViewName()))
        {
            // A class passes the filter when the filter names the class itself or any class in its
            // base chain.
            if (std::string(creator->getViewName()) == baseClassNameFilter)
            {
                viewNames.push_back(entry.first);
                break;
            }
        }
    }
}

bool UIViewFactory::getAttributesForView(CView* view, const IUIDescription* desc,
                                         UIAttributes& attr) const
{
    StringList names;
    if (!getAttributeNamesForView(view, names))
        return false;
    // Names come from every creator in the chain, and each value comes from the first creator that
    // can give one.
    for (const auto& name : names)
    {
        std::string value;
        if (getAttributeValue(view, name, value, desc))
            attr.setAttribute(name, value);
    }
    // The class attribute is set after the others, so createView can rebuild the same class from
    // this set.
    if (const IdStringPtr className = getViewName(view))
        attr.setAttribute("class", className);
    return true;
}

bool UIViewFactory::getPossibleAttributeListValues(CView* view, const std::string& attributeName,
                                                   StringPtrList& values) const
{
    for (const auto* creator : creatorChain(getViewName(view)))
    {
        if (creator->getPossibleListValues(attributeName, values))
            return true;
    }
    return false;
}

bool UIViewFactory::getAttributeValueRange(CView* view, const std::string& attributeName,
                                           double& minValue, double& maxValue) const
{
    for (const auto* creator : creatorChain(getViewName(view)))
    {
        if (creator->getAttributeValueRange(attributeName, minValue, maxValue))
            return true;
    }
    return false;
}

UTF8StringPtr UIViewFactory::getViewDisplayName(CView* view) const
{
    const auto chain = creatorChain(getViewName(view));
    // The display name of the view's own class, not that of one of its bases.
    return chain.empty() ? nullptr : chain.front()->getDisplayName();
}

} // namespace VSTGUI
