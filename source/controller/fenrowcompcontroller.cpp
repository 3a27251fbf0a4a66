#include "fenrowcompcontroller.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <locale.h>
#if defined(_WIN32)
#include <string>
#endif

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/vst/vstparameters.h"

#include "compsettings.h"
#include "compstate.h"
#include "customviews.h"
#include "fenroweditor.h"

namespace Karsel
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr const char* kModeNames[] = {"FAST", "NORMAL", "SLOW"};

constexpr const char* kEditorDescriptionFile = "fenrowcompeditor.uidesc";
constexpr const char* kEditorTemplateName = "view";

bool isScanSpace(TChar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(TChar c)
{
    return c >= '0' && c <= '9';
}

// Case-insensitive match of an ASCII lower-case word at the start of text.
bool startsWithWord(const TChar* text, const char* word)
{
    for (; *word; ++word, ++text)
    {
        const TChar c = (*text >= 'A' && *text <= 'Z') ? TChar(*text - 'A' + 'a') : *text;
        if (c != TChar(*word))
            return false;
    }
    return true;
}

// True when text, after optional white space and sign, starts like a number.
// The scan alone would accept "abc" as zero on some platforms.
bool beginsWithNumber(const TChar* text)
{
    while (isScanSpace(*text))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    if (isDigit(*text))
        return true;
    if (*text == '.')
        return isDigit(text[1]);
    return startsWithWord(text, "inf") || startsWithWord(text, "nan");
}

// A host may hand over any 16-bit units: an unpaired surrogate makes no
// text, and the SDK's scan would throw on it.
bool isValidUtf16(const TChar* text)
{
    for (; *text; ++text)
    {
        if (*text >= 0xD800 && *text <= 0xDBFF)
        {
            if (!(text[1] >= 0xDC00 && text[1] <= 0xDFFF))
                return false;
            ++text;
        }
        else if (*text >= 0xDC00 && *text <= 0xDFFF)
            return false;
    }
    return true;
}

class GainParameter : public Parameter
{
public:
    GainParameter(const TChar* title, Vst::ParamID id)
    {
        UString(info.title, str16BufferSize(String128)).assign(title);
        info.id = id;
        info.stepCount = kMaxGainStep;
        info.defaultNormalizedValue = 0.5;
        info.unitId = kRootUnitId;
        info.flags = ParameterInfo::kCanAutomate;
        Parameter::setNormalized(0.5);
    }
    ~GainParameter() override = default;

    void toString(ParamValue valueNormalized, String128 string) const override
    {
        const std::int32_t step = gainStepFromNormalized(valueNormalized);
        char text[64];
        std::snprintf(text, sizeof(text), "%+.0f dB", step - 30.0);
        UString(string, str16BufferSize(String128)).fromAscii(text);
    }

    bool fromString(const TChar* string, ParamValue& valueNormalized) const override
    {
        if (!string || !beginsWithNumber(string))
            return false;
        double dB = 0.0;
        if (!UString(const_cast<TChar*>(string), tstrlen(string)).scanFloat(dB) || std::isnan(dB))
            return false;
        // Beyond the range every number selects an end step, infinities too.
        dB = std::clamp(dB, -30.0, 30.0);
        std::int32_t best = kMinGainStep;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::int32_t k = kMinGainStep; k <= kMaxGainStep; ++k)
        {
            const double distance = std::fabs((k - 30.0) - dB);
            if (distance < bestDistance)
            {
                best = k;
                bestDistance = distance;
            }
        }
        valueNormalized = normalizedFromGainStep(best);
        return true;
    }
};

class ModeParameter : public Parameter
{
public:
    ModeParameter()
    {
        UString(info.title, str16BufferSize(String128)).assign(STR16("Mode"));
        info.id = kParamMode;
        info.stepCount = kModeSlow;
        info.defaultNormalizedValue = 0.5;
        info.unitId = kRootUnitId;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList;
        Parameter::setNormalized(0.5);
    }
    ~ModeParameter() override = default;

    void toString(ParamValue valueNormalized, String128 string) const override
    {
        UString(string, str16BufferSize(String128))
            .fromAscii(kModeNames[modeFromNormalized(valueNormalized)]);
    }

    // A number only: the SDK's Windows scan reports success on any text and
    // leaves the value as it was.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override
    {
        return string && beginsWithNumber(string) && Parameter::fromString(string, valueNormalized);
    }
};

// Switches this thread to the C locale for the SDK's number formatting and
// scanning, which follow LC_NUMERIC: a host's locale must not turn "0.75"
// into "0,75" or stop the scan at the point.
class CNumericLocale
{
public:
#if defined(_WIN32)
    CNumericLocale() : previousMode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
    {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            previousName = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale()
    {
        if (!previousName.empty())
            std::setlocale(LC_NUMERIC, previousName.c_str());
        _configthreadlocale(previousMode);
    }
#else
    CNumericLocale() : previous(cLocale() ? uselocale(cLocale()) : locale_t(nullptr)) {}
    ~CNumericLocale()
    {
        if (previous)
            uselocale(previous);
    }
#endif
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
#if defined(_WIN32)
    int previousMode;
    std::string previousName;
#else
    // Made once and kept for the life of the module.
    static locale_t cLocale()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return locale;
    }
    locale_t previous;
#endif
};

std::int32_t clampField(std::int32_t value, std::int32_t maxValue)
{
    return std::clamp<std::int32_t>(value, 0, maxValue);
}

} // namespace

FUnknown* FenrowCompController::createInstance(void* /*context*/)
{
    // Out of memory gives no object (the factory answers kNoInterface), never
    // an exception into the host.
    try
    {
        auto* controller = new (std::nothrow) FenrowCompController;
        return controller ? static_cast<IEditController*>(controller) : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

tresult PLUGIN_API FenrowCompController::initialize(FUnknown* context)
{
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk)
        return result;

    try
    {
        // before the parameters, so any editor's UI description finds the views
        registerCustomViewCreators();
        addParameters();
    }
    catch (...)
    {
        // Out of memory: no half-built parameter list, and a later
        // initialize may try again.
        EditControllerEx1::terminate();
        return kOutOfMemory;
    }
    return kResultOk;
}

void FenrowCompController::addParameters()
{
    parameters.addParameter(new GainParameter(STR16("Input"), kParamInput));
    parameters.addParameter(new GainParameter(STR16("Output"), kParamOutput));
    parameters.addParameter(new ModeParameter);

    auto* detector = new StringListParameter(STR16("Detector"), kParamDetector, nullptr,
                                             ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                                             kRootUnitId, nullptr);
    detector->appendString(STR16("Main"));
    detector->appendString(STR16("Sidechain"));
    parameters.addParameter(detector);

    const struct
    {
        const TChar* title;
        Vst::ParamID id;
    } meters[] = {
        {STR16("Input Meter L"), kParamInputMeterL},
        {STR16("Input Meter R"), kParamInputMeterR},
        {STR16("Gain Reduction"), kParamGainReduction},
        {STR16("Output Meter L"), kParamOutputMeterL},
        {STR16("Output Meter R"), kParamOutputMeterR},
    };
    for (const auto& meter : meters)
        parameters.addParameter(meter.title, nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, meter.id,
                                kRootUnitId, nullptr);
}

tresult PLUGIN_API FenrowCompController::terminate()
{
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API FenrowCompController::setComponentState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    IBStreamer streamer(state, kLittleEndian);

    int32 version = 0;
    if (!streamer.readInt32(version))
        return kResultFalse;

    int32 steps = kLegacyGainSteps;
    if (version >= 2)
    {
        int32 storedSteps = 0;
        if (streamer.readInt32(storedSteps) && storedSteps > 1)
            steps = storedSteps;
    }

    // A field the stream lacks leaves its parameter as it is.
    int32 value = 0;
    if (streamer.readInt32(value))
        setParamNormalized(kParamInput, normalizedFromGainStep(rescaleGainStep(value, steps)));
    if (streamer.readInt32(value))
        setParamNormalized(kParamOutput, normalizedFromGainStep(rescaleGainStep(value, steps)));
    if (streamer.readInt32(value))
        setParamNormalized(kParamMode, normalizedFromMode(clampField(value, kModeSlow)));

    if (version >= 3)
    {
        if (!streamer.readInt32(value))
            return kResultOk;
        setParamNormalized(kParamDetector,
                           normalizedFromDetector(clampField(value, kDetectorSidechain)));
    }
    else
    {
        // Older streams predate the sidechain: they always mean Main.
        setParamNormalized(kParamDetector, normalizedFromDetector(kDetectorMain));
    }
    return kResultOk;
}

// The controller keeps no state of its own.
tresult PLUGIN_API FenrowCompController::setState(IBStream* /*state*/)
{
    return kResultOk;
}

tresult PLUGIN_API FenrowCompController::getState(IBStream* /*state*/)
{
    return kResultOk;
}

IPlugView* PLUGIN_API FenrowCompController::createView(FIDString name)
{
    if (!name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    // Out of memory gives no view, never an exception into the host. What
    // can fail is made before the editor, so nothing is left half set up.
    try
    {
        std::vector<double> zoomFactors(kZoomFactors.begin(), kZoomFactors.end());
        // The menu's items hold the controller without a reference: the
        // editor that shows them keeps one for its whole life.
        FenrowEditor::ContextMenuExtension detectorItems =
            [controller = static_cast<EditController*>(this)](VSTGUI::COptionMenu* menu)
        { appendDetectorItems(controller, menu); };

        auto* editor = new FenrowEditor(this, kEditorTemplateName, kEditorDescriptionFile);
        editor->setAllowedZoomFactors(std::move(zoomFactors));
        editor->setZoomFactor(kDefaultZoom);
        editor->contextMenuExtension = std::move(detectorItems);
        return editor;
    }
    catch (...)
    {
        return nullptr;
    }
}

tresult PLUGIN_API FenrowCompController::getParamStringByValue(Vst::ParamID tag,
                                                               ParamValue valueNormalized,
                                                               String128 string)
{
    if (!string)
        return kResultFalse;
    // The SDK's number display overflows its buffer for huge values; -0 would
    // show a sign.
    ParamValue value = std::isnan(valueNormalized) ? 0.0 : std::clamp(valueNormalized, 0.0, 1.0);
    if (value == 0.0)
        value = 0.0;
    try
    {
        const CNumericLocale cLocale;
        return EditControllerEx1::getParamStringByValue(tag, value, string);
    }
    catch (...)
    {
        string[0] = 0;
        return kResultFalse;
    }
}

tresult PLUGIN_API FenrowCompController::getParamValueByString(Vst::ParamID tag, TChar* string,
                                                               ParamValue& valueNormalized)
{
    if (!string || !isValidUtf16(string))
        return kResultFalse;
    try
    {
        const CNumericLocale cLocale;
        ParamValue parsed = 0.0;
        if (EditControllerEx1::getParamValueByString(tag, string, parsed) != kResultOk ||
            std::isnan(parsed))
            return kResultFalse;
        valueNormalized = std::clamp(parsed, 0.0, 1.0);
        return kResultOk;
    }
    catch (...)
    {
        // Nothing may escape to the host, whatever the SDK's scan throws.
        return kResultFalse;
    }
}

// The SDK's lookups by index throw for an index out of range.
tresult PLUGIN_API FenrowCompController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= getParameterCount())
        return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API FenrowCompController::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API FenrowCompController::setParamNormalized(Vst::ParamID tag, ParamValue value)
{
    // The SDK's clamp lets NaN through; a non-finite value keeps the old one.
    if (!std::isfinite(value))
        return kResultFalse;
    return EditControllerEx1::setParamNormalized(tag, value);
}

} // namespace Karsel
