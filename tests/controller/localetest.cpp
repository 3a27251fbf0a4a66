// A host's numeric locale must change neither displayed nor parsed numbers.
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

#include <gtest/gtest.h>

#include "compsettings.h"
#include "controllertestsupport.h"

namespace ControllerTest
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Must be installed on the machine; both tests stop with a hint when it is missing.
constexpr const char* kGermanLocale = "de_DE.UTF-8";

std::string formatted(double value)
{
    char text[32];
    // %.2f follows LC_NUMERIC, so this shows the decimal separator the calling thread uses.
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

// Checks the controller's texts while the calling thread formats numbers
// with a decimal comma.
void expectLocaleFreeTexts(IEditController& controller)
{
    // Guards the premise: without the comma locale, the checks below would prove nothing.
    ASSERT_EQ(formatted(0.25), "0,25") << "the German locale is not in effect";

    String128 text{};
    ASSERT_EQ(controller.getParamStringByValue(Karsel::kParamInputMeterL, 0.25, text), kResultOk);
    EXPECT_EQ(toAscii(text), "0.2500");

    // The expected values tell point handling from comma handling. "-12.6" dB is 17.4, which is
    // step 17, whereas a parse that stopped at the point would read -12, step 18. "2.9 dB" is
    // 32.9, which is step 33.
    const struct
    {
        Vst::ParamID id;
        std::u16string text;
        double expected;
    } parsed[] = {
        {Karsel::kParamGainReduction, u"0.75", 0.75},
        {Karsel::kParamMode, u"0.75", 0.75},
        {Karsel::kParamInput, u"-12.6", 17 / 60.0},
        {Karsel::kParamOutput, u"2.9 dB", 33 / 60.0},
    };
    for (auto row : parsed)
    {
        double value = 0;
        EXPECT_EQ(controller.getParamValueByString(row.id, row.text.data(), value), kResultOk);
        EXPECT_DOUBLE_EQ(value, row.expected) << toAscii(row.text.c_str());
    }

    // The host's own formatting is as it was.
    EXPECT_EQ(formatted(0.25), "0,25");
}

TEST(ControllerLocale, ProcessLocaleChangesNoText)
{
    HostedController hosted;
    ASSERT_EQ(hosted.initialize(), kResultOk);
    // setlocale changes the whole process's locale, so it is set back to "C" at the end.
    ASSERT_NE(std::setlocale(LC_NUMERIC, kGermanLocale), nullptr)
        << kGermanLocale << " is missing: run scripts/setup";
    expectLocaleFreeTexts(*hosted.controller);
    // Still runs if an ASSERT in the helper failed, since that only returns from the helper.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ControllerLocale, ThreadLocaleChangesNoTextAndIsRestored)
{
    HostedController hosted;
    ASSERT_EQ(hosted.initialize(), kResultOk);
    // A POSIX per-thread locale, installed with uselocale on this thread only.
    const locale_t german = newlocale(LC_NUMERIC_MASK, kGermanLocale, locale_t(nullptr));
    ASSERT_NE(german, locale_t(nullptr)) << kGermanLocale << " is missing: run scripts/setup";
    const locale_t previous = uselocale(german);
    expectLocaleFreeTexts(*hosted.controller);
    // uselocale with a null argument only queries, so this checks that the thread still has the
    // German locale.
    EXPECT_EQ(uselocale(locale_t(nullptr)), german);
    uselocale(previous);
    // Freed only after the previous locale is back in place, because a locale in use must not be
    // freed.
    freelocale(german);
}

} // namespace
} // namespace ControllerTest
