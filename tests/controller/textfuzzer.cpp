// Arbitrary UTF-16 units (lone surrogates included) parsed for every
// parameter ID and some unknown ones, and arbitrary doubles displayed, under
// a host locale with a decimal comma.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compsettings.h"
#include "controllertestsupport.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr Vst::ParamID kIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000, 0xFFFFFFFF};
constexpr double kUntouched = -7.25;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isGain(Vst::ParamID id)
{
    return id == Karsel::kParamInput || id == Karsel::kParamOutput;
}
bool isMeter(Vst::ParamID id)
{
    return id >= Karsel::kParamInputMeterL && id <= Karsel::kParamOutputMeterR;
}
bool isKnown(Vst::ParamID id)
{
    return id <= Karsel::kParamDetector;
}

bool isWholeStep(double value, double steps)
{
    return std::fabs(value * steps - std::round(value * steps)) < 1e-9;
}

void checkParsedValue(Vst::ParamID id, tresult result, double value)
{
    if (result != kResultOk)
    {
        check(value == kUntouched);
        return;
    }
    check(isKnown(id));
    check(value >= 0.0 && value <= 1.0);
    if (isGain(id))
        check(isWholeStep(value, 60.0));
    if (id == Karsel::kParamDetector)
        check(value == 0.0 || value == 1.0);
}

// The display of any double is a terminated text that reads back as the
// clamped value, for the parameters whose display can be parsed.
void checkDisplay(IEditController& controller, Vst::ParamID id, double value)
{
    String128 text;
    std::memset(text, 0xAB, sizeof(text));
    const tresult result = controller.getParamStringByValue(id, value, text);
    check((result == kResultOk) == isKnown(id));
    if (result != kResultOk)
        return;
    check(std::char_traits<char16_t>::length(text) < 128);
    const double clamped = std::isnan(value) ? 0.0 : std::min(std::max(value, 0.0), 1.0);
    double parsed = kUntouched;
    const tresult readBack = controller.getParamValueByString(id, text, parsed);
    if (isGain(id))
        check(readBack == kResultOk &&
              std::lround(parsed * 60) == Karsel::gainStepFromNormalized(clamped));
    if (isMeter(id))
        check(readBack == kResultOk && std::fabs(parsed - clamped) <= 0.00005 + 1e-12);
    if (id == Karsel::kParamDetector)
        check(readBack == kResultOk && parsed == Karsel::detectorFromNormalized(clamped));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    check(german);
    static ControllerTest::HostedController hosted;
    static const bool initialized = hosted.initialize() == kResultOk;
    check(initialized);
    if (size < 1)
        return 0;

    const Vst::ParamID id = kIds[data[0] % (sizeof(kIds) / sizeof(kIds[0]))];
    ++data;
    --size;

    // The first eight bytes, when there are enough, are also a double to show.
    if (size >= sizeof(double))
    {
        double value;
        std::memcpy(&value, data, sizeof(value));
        checkDisplay(*hosted.controller, id, value);
    }

    std::vector<TChar> text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<TChar>(data[i] | data[i + 1] << 8));
    text.push_back(0);
    double value = kUntouched;
    const tresult result = hosted.controller->getParamValueByString(id, text.data(), value);
    checkParsedValue(id, result, value);
    return 0;
}
