// The edit calls a controller makes to its host, recorded on their way, and
// the check that they form whole gestures. Shared by the tests that work the
// compressor's editor in a real window, on Linux and on Windows.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace EditTrace
{

using Steinberg::FObject;
using Steinberg::IPtr;
using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
namespace Vst = Steinberg::Vst;

// One call the controller made to the host.
struct EditCall
{
    char kind; // 'b' begin, 'p' perform, 'e' end
    ParamID id;
    double value;
};

// Stands between the controller and the host's component handler: writes
// every call down and passes it on, so the edits still reach the processor.
class EditRecorder : public FObject, public Vst::IComponentHandler
{
public:
    explicit EditRecorder(Vst::IComponentHandler* host) : host(host) {}

    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        calls.push_back({'b', id, 0.});
        return host->beginEdit(id);
    }
    tresult PLUGIN_API performEdit(ParamID id, Vst::ParamValue value) override
    {
        calls.push_back({'p', id, value});
        return host->performEdit(id, value);
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        calls.push_back({'e', id, 0.});
        return host->endEdit(id);
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        return host->restartComponent(flags);
    }

    // The editor runs on the test's thread only, so the list needs no lock.
    std::vector<EditCall> calls;

    OBJ_METHODS(EditRecorder, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst::IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    IPtr<Vst::IComponentHandler> host;
};

// The calls form this many complete gestures on one parameter, each begin
// ... end, and the last value performed is the given one (none: no value).
inline std::string describe(const std::vector<EditCall>& calls)
{
    std::string text = "calls:";
    for (const auto& call : calls)
    {
        text += std::string(" ") + call.kind + std::to_string(call.id);
        if (call.kind == 'p')
            text += "=" + std::to_string(call.value);
    }
    return text;
}

inline void expectGestures(const std::vector<EditCall>& calls, ParamID id, int gestures,
                    std::optional<double> lastValue)
{
    SCOPED_TRACE(describe(calls));
    int depth = 0, begins = 0;
    std::optional<double> performed;
    for (const auto& call : calls)
    {
        EXPECT_EQ(call.id, id) << "a call on another parameter";
        if (call.kind == 'b')
            begins += depth++ == 0 ? 1 : 0;
        else if (call.kind == 'e')
            --depth;
        else
        {
            EXPECT_GT(depth, 0) << "a value performed outside a gesture";
            performed = call.value;
        }
    }
    EXPECT_EQ(depth, 0) << "a gesture left open";
    EXPECT_EQ(begins, gestures);
    ASSERT_EQ(performed.has_value(), lastValue.has_value());
    if (lastValue)
    {
        EXPECT_NEAR(*performed, *lastValue, 1e-6);
    }
}

} // namespace EditTrace
