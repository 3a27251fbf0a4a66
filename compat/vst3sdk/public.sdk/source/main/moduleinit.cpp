#include "public.sdk/source/main/moduleinit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "moduleentry.h"

namespace Steinberg
{
namespace
{

using FunctionList = std::vector<std::pair<ModuleInitPriority, ModuleInitFunction>>;

// Function-local statics: registrations come from other files' static
// objects, whose construction order is unknown.
FunctionList& initFunctions()
{
    static FunctionList list;
    return list;
}

FunctionList& terminateFunctions()
{
    static FunctionList list;
    return list;
}

// Runs every function, lowest priority first; registration order breaks
// ties. One that throws is passed over: nothing may leave the module, and
// the module still works, at most without what that function provides.
void runSorted(FunctionList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : list)
    {
        try
        {
            if (entry.second)
                entry.second();
        }
        catch (...)
        {
        }
    }
}

int moduleCounter = 0;

} // namespace

ModuleInitializer::ModuleInitializer(ModuleInitFunction&& func, ModuleInitPriority prio)
{
    initFunctions().emplace_back(prio, std::move(func));
}

ModuleTerminator::ModuleTerminator(ModuleInitFunction&& func, ModuleInitPriority prio)
{
    terminateFunctions().emplace_back(prio, std::move(func));
}

namespace ModuleEntryDetail
{

bool enter(void* hostHandle)
{
    if (++moduleCounter == 1)
    {
        attachModuleHandle(hostHandle);
        runSorted(initFunctions());
    }
    return true;
}

bool leave()
{
    if (moduleCounter <= 0)
    {
        moduleCounter = 0;
        return false;
    }
    if (--moduleCounter == 0)
    {
        runSorted(terminateFunctions());
        detachModuleHandle();
    }
    return true;
}

} // namespace ModuleEntryDetail
} // namespace Steinberg
