#include "viewclassname.h"

#include "../../lib/cview.h"
#include "../../lib/iviewlistener.h"

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace VSTGUI
{
namespace Detail
{
namespace
{

// Views carry no room for the name, so it lives in a table that forgets a
// view when the view is deleted.
class ClassNameTable : public ViewListenerAdapter
{
public:
    void set(CView* view, IdStringPtr className)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const bool known = names.count(view) != 0;
        names[view] = className;
        if (!known)
            view->registerViewListener(this);
    }

    IdStringPtr get(const CView* view) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = names.find(view);
        return it == names.end() ? nullptr : it->second.c_str();
    }

    void viewWillDelete(CView* view) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        names.erase(view);
        // The table itself is never destroyed: give its buckets back once
        // no view is left, or a module the host unloads leaves them behind.
        if (names.empty())
            std::unordered_map<const CView*, std::string>().swap(names);
    }

private:
    mutable std::mutex mutex;
    std::unordered_map<const CView*, std::string> names;
};

// Built in static storage and never destroyed: views registered with it may
// be deleted by other static destructors at process exit.
ClassNameTable& table()
{
    alignas(ClassNameTable) static unsigned char storage[sizeof(ClassNameTable)];
    static ClassNameTable* instance = ::new (static_cast<void*>(storage)) ClassNameTable();
    return *instance;
}

} // namespace

void setViewClassName(CView* view, IdStringPtr className)
{
    if (view == nullptr || className == nullptr)
        return;
    table().set(view, className);
}

IdStringPtr getViewClassName(const CView* view)
{
    if (view == nullptr)
        return nullptr;
    return table().get(view);
}

} // namespace Detail
} // namespace VSTGUI
