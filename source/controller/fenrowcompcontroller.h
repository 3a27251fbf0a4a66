// The edit controller: publishes the nine parameters, follows the
// processor's state stream and opens the editor.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Karsel
{

class FenrowCompController : public Steinberg::Vst::EditControllerEx1
{
public:
    FenrowCompController() = default;
    ~FenrowCompController() override = default;

    // Create function for the factory: a new controller as its
    // IEditController, carrying the object's initial reference.
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // Guards in front of the SDK's entry points: the host's locale, invalid
    // UTF-16, out-of-range indices and values, and non-finite values never
    // reach the parameters' formatting, parsing, lookup or storage.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API
    getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                          Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;

    OBJ_METHODS(FenrowCompController, EditControllerEx1)
    DEFINE_INTERFACES
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

private:
    // The nine parameters, in the order the host enumerates them.
    void addParameters();
};

} // namespace Karsel
