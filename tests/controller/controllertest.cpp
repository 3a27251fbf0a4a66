// The edit controller as a host drives it through IEditController.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include "compsettings.h"
#include "controllertestsupport.h"

namespace ControllerTest
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Written into the output before each parse, so a refused text can be told from an accepted one;
// 0.123 × 60 is 7.38, no gain step, and none of the tables expects it.
constexpr double kUntouched = 0.123;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets its own controller, initialised with the host context in SetUp; a failed
// initialise stops the test before its body runs.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(hosted.initialize(), kResultOk); }

    IEditController& controller() { return *hosted.controller; }

    // Returns the controller's text for value as ASCII; a refusal is reported as a failure, and
    // the still-zeroed buffer then gives an empty string.
    std::string display(Vst::ParamID id, double value)
    {
        String128 text{};
        EXPECT_EQ(controller().getParamStringByValue(id, value, text), kResultOk)
            << "id " << id << " value " << value;
        return toAscii(text);
    }

    // Parses text for id; the value is kUntouched unless parsing succeeds.
    tresult parse(Vst::ParamID id, std::u16string text, double& value)
    {
        // Reset first, so a refusal shows as kUntouched rather than a value left over from an
        // earlier call.
        value = kUntouched;
        // The u16string is taken by value, so its null-terminated buffer lives until the call
        // returns.
        return controller().getParamValueByString(id, text.data(), value);
    }

    HostedController hosted;
};

double step(int s)
{
    // Normalised value of gain step s on the 60-step scale; step s shows as s - 30 dB, so step(33)
    // is 0.55, which reads "+3 dB".
    return s / 60.0;
}

// ---------------------------------------------------------------------------
// Descriptions

TEST_F(ControllerTest, PublishesNineParametersInCreationOrderWithTheirDescriptions)
{
    struct Expected
    {
        Vst::ParamID id;
        std::string title;
        int32 stepCount;
        double defaultValue;
        int32 flags;
    };
    const int32 automatable = ParameterInfo::kCanAutomate;
    const int32 list = ParameterInfo::kCanAutomate | ParameterInfo::kIsList;
    const int32 readOnly = ParameterInfo::kIsReadOnly;
    // Rows are in index order, which is creation order and not id order: Detector (id 8) comes
    // fourth, before the five read-only meters with ids 3 to 7, which have no steps.
    const Expected table[] = {
        {0, "Input", 60, 0.5, automatable},
        {1, "Output", 60, 0.5, automatable},
        {2, "Mode", 2, 0.5, list},
        {8, "Detector", 1, 0.0, list},
        {3, "Input Meter L", 0, 0.0, readOnly},
        {4, "Input Meter R", 0, 0.0, readOnly},
        {5, "Gain Reduction", 0, 0.0, readOnly},
        {6, "Output Meter L", 0, 0.0, readOnly},
        {7, "Output Meter R", 0, 0.0, readOnly},
    };
    ASSERT_EQ(controller().getParameterCount(), 9);
    for (int32 index = 0; index < 9; ++index)
    {
        const Expected& e = table[index];
        SCOPED_TRACE(e.title);
        ParameterInfo info{};
        ASSERT_EQ(controller().getParameterInfo(index, info), kResultOk);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ(toAscii(info.title), e.title);
        EXPECT_EQ(toAscii(info.shortTitle), "");
        EXPECT_EQ(toAscii(info.units), "");
        EXPECT_EQ(info.stepCount, e.stepCount);
        // The list defaults sit on their entries: Mode's 0.5 is the middle one of three, and
        // Detector's 0.0 is the first of two.
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, e.defaultValue);
        EXPECT_EQ(info.flags, e.flags);
        EXPECT_EQ(info.unitId, kRootUnitId);
        // The value at creation is the default.
        EXPECT_DOUBLE_EQ(controller().getParamNormalized(e.id), e.defaultValue);
    }
    ParameterInfo info{};
    // Index 9 is one past the last; -1 checks that a negative index is refused rather than used.
    EXPECT_EQ(controller().getParameterInfo(9, info), kResultFalse);
    EXPECT_EQ(controller().getParameterInfo(-1, info), kResultFalse);
}

TEST_F(ControllerTest, AnswersTheInterfacesOfItsBaseAndNoUnits)
{
    // IUnitInfo is answered even though the controller reports no units.
    const FUID* answered[] = {&IUnitInfo::iid,   &IEditController::iid,  &IEditController2::iid,
                              &IPluginBase::iid, &IConnectionPoint::iid, &FUnknown::iid};
    for (const FUID* iid : answered)
    {
        void* obj = nullptr;
        EXPECT_EQ(controller().queryInterface(iid->toTUID(), &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // A successful queryInterface adds a reference, which this release gives back so the count
        // stays balanced.
        static_cast<FUnknown*>(obj)->release();
    }
    void* obj = nullptr;
    // IMessage must be refused, and the out-pointer is expected to be left null.
    EXPECT_NE(controller().queryInterface(IMessage::iid.toTUID(), &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);

    FUnknownPtr<IUnitInfo> units(hosted.controller);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->getUnitCount(), 0);
    EXPECT_EQ(units->getProgramListCount(), 0);
    UnitInfo unit{};
    // With no units, index 0 is refused as well as the out-of-range 1 and -1.
    for (const int32 index : {0, 1, -1})
        EXPECT_EQ(units->getUnitInfo(index, unit), kResultFalse) << index;
}

// ---------------------------------------------------------------------------
// Display and parsing

TEST_F(ControllerTest, GainDisplaysWholeDecibelSteps)
{
    // Each step s shows as s - 30 whole dB: 0.55 × 60 = 33 gives "+3 dB" and 29/60 gives "-1 dB",
    // while -0.5 and 1.5 clamp to the ends.
    const struct
    {
        double value;
        const char* text;
    } table[] = {
        {0.0, "-30 dB"}, {0.5, "+0 dB"},   {1.0, "+30 dB"}, {0.55, "+3 dB"},
        {0.3, "-12 dB"}, {-0.5, "-30 dB"}, {1.5, "+30 dB"}, {29.0 / 60, "-1 dB"},
    };
    // Input and Output share one scale and format, so every row is checked for both ids.
    for (const Vst::ParamID id : {Karsel::kParamInput, Karsel::kParamOutput})
        for (const auto& row : table)
            EXPECT_EQ(display(id, row.value), row.text) << "id " << id << " value " << row.value;
}

TEST_F(ControllerTest, GainParsesANumberOfDecibelsToTheNearestStep)
{
    // The number is read as dB, offset by 30, rounded to a step and clamped to 0..60: "-12.4"
    // gives 17.6, which is step 18. Halves go to the lower step: "2.5" gives 32.5, which is step
    // 32, and "-2.5" gives step 27. Leading blanks and text after the number are accepted, and
    // infinities and 1e308 clamp to the ends.
    const struct
    {
        const char16_t* text;
        int step;
    } table[] = {
        {u"+3 dB", 33},  {u"3", 33},        {u"100", 60},   {u"-100", 0},   {u"-12.4", 18},
        {u"2.5", 32},    {u"-2.5", 27},     {u"29.5", 59},  {u"-29.5", 0},  {u"  7", 37},
        {u"\t-1dB", 29}, {u".5", 30},       {u"1e308", 60}, {u"-1e308", 0}, {u"+inf", 60},
        {u"-inf", 0},    {u"Infinity", 60},
    };
    for (const Vst::ParamID id : {Karsel::kParamInput, Karsel::kParamOutput})
        for (const auto& row : table)
        {
            double value = 0;
            EXPECT_EQ(parse(id, row.text, value), kResultOk) << toAscii(row.text);
            EXPECT_DOUBLE_EQ(value, step(row.step)) << toAscii(row.text);
        }
}

TEST_F(ControllerTest, GainParsingRefusesTextWithoutANumberAndNotANumber)
{
    // Refused are text with no number, a sign or point with no digits, NaN of either sign, and
    // text before the number ("dB 3", "x3"); "in" is only a prefix of "inf".
    const char16_t* refused[] = {u"abc", u"dB", u"",    u"   ",  u"\t\n", u"+",  u"-",
                                 u".",   u"+.", u"nan", u"-NaN", u"dB 3", u"in", u"x3"};
    for (const Vst::ParamID id : {Karsel::kParamInput, Karsel::kParamOutput})
        for (const char16_t* text : refused)
        {
            double value = 0;
            EXPECT_EQ(parse(id, text, value), kResultFalse) << '"' << toAscii(text) << '"';
            // A refusal must not write the output.
            EXPECT_EQ(value, kUntouched) << '"' << toAscii(text) << '"';
        }
}

TEST_F(ControllerTest, ModeDisplaysItsNameAndParsesPlainNumbers)
{
    // Display picks the nearest of 0, 0.5 and 1, with the ties at 0.25 and 0.75 going up: 0.2499
    // is still FAST and 0.25 is already NORMAL. Values outside 0..1 go to the nearer end.
    const struct
    {
        double value;
        const char* text;
    } table[] = {
        {0.0, "FAST"},  {0.2499, "FAST"}, {0.25, "NORMAL"}, {0.5, "NORMAL"}, {0.7499, "NORMAL"},
        {0.75, "SLOW"}, {1.0, "SLOW"},    {-3.0, "FAST"},   {7.0, "SLOW"},
    };
    for (const auto& row : table)
        EXPECT_EQ(display(Karsel::kParamMode, row.value), row.text) << row.value;

    double value = 0;
    // Parsing takes the number as a normalised value without snapping it to an entry, so "0.75"
    // stays 0.75.
    EXPECT_EQ(parse(Karsel::kParamMode, u"0.5", value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(parse(Karsel::kParamMode, u"0.75", value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.75);
    // The names Mode displays are not accepted as input.
    for (const char16_t* name : {u"FAST", u"NORMAL", u"SLOW"})
    {
        EXPECT_EQ(parse(Karsel::kParamMode, name, value), kResultFalse) << toAscii(name);
        EXPECT_EQ(value, kUntouched);
    }
}

TEST_F(ControllerTest, DetectorShowsAndParsesItsEntriesExactly)
{
    // Below 0.5 shows Main and from 0.5 on shows Sidechain, as 0.49 and 0.5 show.
    EXPECT_EQ(display(Karsel::kParamDetector, 0.0), "Main");
    EXPECT_EQ(display(Karsel::kParamDetector, 0.49), "Main");
    EXPECT_EQ(display(Karsel::kParamDetector, 0.5), "Sidechain");
    EXPECT_EQ(display(Karsel::kParamDetector, 1.0), "Sidechain");

    double value = 0;
    EXPECT_EQ(parse(Karsel::kParamDetector, u"Sidechain", value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(parse(Karsel::kParamDetector, u"Main", value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.0);
    // Entry names must match exactly, including case; a partial name, an index such as "1" and
    // empty text are refused.
    for (const char16_t* text : {u"sidechain", u"main", u"Side", u"1", u""})
    {
        EXPECT_EQ(parse(Karsel::kParamDetector, text, value), kResultFalse) << toAscii(text);
        EXPECT_EQ(value, kUntouched);
    }
}

TEST_F(ControllerTest, MetersShowFourDecimalsAndParsePlainNumbers)
{
    // Relies on the meter ids 3 to 7 being contiguous.
    for (Vst::ParamID id = Karsel::kParamInputMeterL; id <= Karsel::kParamOutputMeterR; ++id)
    {
        EXPECT_EQ(display(id, 0.25), "0.2500") << id;
        EXPECT_EQ(display(id, 0.0), "0.0000") << id;
        double value = 0;
        EXPECT_EQ(parse(id, u"0.75", value), kResultOk) << id;
        EXPECT_DOUBLE_EQ(value, 0.75) << id;
        EXPECT_EQ(parse(id, u"level", value), kResultFalse) << id;
        EXPECT_EQ(value, kUntouched) << id;
    }
}

TEST_F(ControllerTest, UnknownParameterIdsAreRefused)
{
    String128 text{};
    // Ids run 0 to 8, so 9 is the first unknown one.
    EXPECT_EQ(controller().getParamStringByValue(9, 0.5, text), kResultFalse);
    double value = 0;
    EXPECT_EQ(parse(9, u"0.5", value), kResultFalse);
    // The largest value a 32-bit id can hold is refused as well, and the output is still untouched
    // after both refusals.
    EXPECT_EQ(parse(0xFFFFFFFF, u"3", value), kResultFalse);
    EXPECT_EQ(value, kUntouched);
    // Setting an unknown id is refused too.
    EXPECT_EQ(controller().setParamNormalized(42, 0.5), kResultFalse);
}

// ---------------------------------------------------------------------------
// Guards against what a host may pass

TEST_F(ControllerTest, DisplayOfAnyDoubleIsTheDisplayOfItsClampedValue)
{
    // All nine ids, in creation order.
    const Vst::ParamID ids[] = {0, 1, 2, 8, 3, 4, 5, 6, 7};
    // -0.0 must display as 0.0 does; each huge magnitude must read as the nearer end.
    const double low[] = {-kInf, -1e300, -std::numeric_limits<double>::max(), -1e122, -0.0};
    const double high[] = {kInf, 1e300, std::numeric_limits<double>::max(), 1e122, 1e9};
    for (const Vst::ParamID id : ids)
    {
        const std::string atZero = display(id, 0.0);
        const std::string atOne = display(id, 1.0);
        for (const double v : low)
            EXPECT_EQ(display(id, v), atZero) << "id " << id << " value " << v;
        for (const double v : high)
            EXPECT_EQ(display(id, v), atOne) << "id " << id << " value " << v;
        // NaN of either sign displays as the low end.
        EXPECT_EQ(display(id, kNaN), atZero) << "id " << id;
        EXPECT_EQ(display(id, -kNaN), atZero) << "id " << id;
    }
    // Spot checks of the clamped texts: a meter at 1e300 shows 1.0000, and NaN shows gain's low
    // end and Detector's first entry.
    EXPECT_EQ(display(Karsel::kParamGainReduction, 1e300), "1.0000");
    EXPECT_EQ(display(Karsel::kParamInput, kNaN), "-30 dB");
    EXPECT_EQ(display(Karsel::kParamDetector, kNaN), "Main");
}

TEST_F(ControllerTest, InvalidUtf16AndNullTextAreRefusedWithoutThrowing)
{
    // A lone high surrogate at the end, a lone low surrogate, a low surrogate mid-text, and a high
    // surrogate before an ordinary character; each is refused even though a valid number comes
    // first.
    const std::u16string texts[] = {std::u16string(u"0.5") + char16_t(0xD800),
                                    std::u16string(1, char16_t(0xDC00)),
                                    std::u16string(u"3 ") + char16_t(0xDFFF) + u" dB",
                                    std::u16string(u"0.25") + char16_t(0xD83D) + u"x"};
    // Includes the unknown id 99, which must also be refused without throwing.
    const Vst::ParamID ids[] = {0, 1, 2, 8, 3, 4, 5, 6, 7, 99};
    for (const Vst::ParamID id : ids)
    {
        for (const auto& text : texts)
        {
            double value = 0;
            // EXPECT_NO_THROW wraps the check, so an exception fails the test instead of ending
            // the run.
            EXPECT_NO_THROW(EXPECT_EQ(parse(id, text, value), kResultFalse) << "id " << id);
            EXPECT_EQ(value, kUntouched);
        }
        double value = kUntouched;
        // A null text must be refused and leave the output as it was; a null display buffer must
        // be refused too.
        EXPECT_EQ(controller().getParamValueByString(id, nullptr, value), kResultFalse);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(controller().getParamStringByValue(id, 0.5, nullptr), kResultFalse);
    }
    // A valid surrogate pair after the number is no reason to refuse.
    double value = 0;
    EXPECT_EQ(parse(Karsel::kParamInput,
                    std::u16string(u"3 ") + char16_t(0xD83D) + char16_t(0xDE00), value),
              kResultOk);
    // Only the number is read: 3 dB gives step 33.
    EXPECT_DOUBLE_EQ(value, step(33));
}

TEST_F(ControllerTest, ParsedPlainNumbersAreNormalisedValuesOrRefused)
{
    // Plain-number parsing for Mode and the meters clamps to 0..1, maps infinity to 1 and refuses
    // NaN of either sign; "1e400" lies beyond double range and still reads as 1.
    const struct
    {
        Vst::ParamID id;
        const char16_t* text;
        double expected; // NaN: refused
    } table[] = {
        {Karsel::kParamMode, u"5", 1.0},
        {Karsel::kParamMode, u"-2", 0.0},
        {Karsel::kParamMode, u"inf", 1.0},
        {Karsel::kParamMode, u"nan", kNaN},
        {Karsel::kParamGainReduction, u"1e400", 1.0},
        {Karsel::kParamInputMeterL, u"-nan", kNaN},
        {Karsel::kParamOutputMeterR, u"-0.5", 0.0},
    };
    for (const auto& row : table)
    {
        double value = 0;
        const tresult result = parse(row.id, row.text, value);
        if (std::isnan(row.expected))
        {
            EXPECT_EQ(result, kResultFalse) << toAscii(row.text);
            EXPECT_EQ(value, kUntouched);
        }
        else
        {
            EXPECT_EQ(result, kResultOk) << toAscii(row.text);
            EXPECT_DOUBLE_EQ(value, row.expected) << toAscii(row.text);
        }
    }
}

TEST_F(ControllerTest, NonFiniteValuesAreIgnoredAndOthersClamped)
{
    // Gain, Mode, Detector and one meter (5) all accept a set value.
    for (const Vst::ParamID id : {0u, 1u, 2u, 8u, 5u})
    {
        // Starts from 1.0, which differs from each of these defaults, so a kept value can be seen.
        ASSERT_EQ(controller().setParamNormalized(id, 1.0), kResultOk);
        for (const double v : {kNaN, -kNaN, kInf, -kInf})
        {
            // Non-finite values are refused and leave the value exactly as it was.
            EXPECT_EQ(controller().setParamNormalized(id, v), kResultFalse) << id << " " << v;
            EXPECT_EQ(controller().getParamNormalized(id), 1.0) << id << " " << v;
        }
        // Finite values outside 0..1 are accepted and clamped: -3 reads back as 0 and 1e300 as 1.
        EXPECT_EQ(controller().setParamNormalized(id, -3.0), kResultOk);
        EXPECT_EQ(controller().getParamNormalized(id), 0.0);
        EXPECT_EQ(controller().setParamNormalized(id, 1e300), kResultOk);
        EXPECT_EQ(controller().getParamNormalized(id), 1.0);
    }
}

// ---------------------------------------------------------------------------
// Lifecycle

TEST(ControllerLifecycle, SecondInitializeIsRefusedAndKeepsTheParameters)
{
    HostedController hosted;
    ASSERT_EQ(hosted.initialize(), kResultOk);
    hosted.controller->setParamNormalized(Karsel::kParamInput, 0.75);
    // The second initialize returns kResultFalse and leaves the parameters alone, so Input keeps
    // 0.75 instead of returning to its default.
    EXPECT_EQ(hosted.initialize(), kResultFalse);
    EXPECT_EQ(hosted.controller->getParameterCount(), 9);
    EXPECT_EQ(hosted.controller->getParamNormalized(Karsel::kParamInput), 0.75);
    ParameterInfo info{};
    // Index 8 is still the last created parameter, Output Meter R, so nothing was appended.
    ASSERT_EQ(hosted.controller->getParameterInfo(8, info), kResultOk);
    EXPECT_EQ(info.id, Karsel::kParamOutputMeterR);
}

TEST(ControllerLifecycle, TerminateReleasesAndInitializeCreatesAfresh)
{
    HostedController hosted;
    ASSERT_EQ(hosted.initialize(), kResultOk);
    // The controller holds the host context while initialised.
    EXPECT_EQ(hosted.host->addRef(), 3u);
    hosted.host->release();
    hosted.controller->setParamNormalized(Karsel::kParamMode, 1.0);

    EXPECT_EQ(hosted.controller->terminate(), kResultOk);
    // terminate empties the parameter list and drops the controller's host reference, leaving 2 on
    // the next addRef.
    EXPECT_EQ(hosted.controller->getParameterCount(), 0);
    EXPECT_EQ(hosted.host->addRef(), 2u);
    hosted.host->release();

    // A fresh initialize rebuilds all nine parameters at their defaults, so Mode is back at 0.5
    // after being set to 1.0.
    ASSERT_EQ(hosted.initialize(), kResultOk);
    EXPECT_EQ(hosted.controller->getParameterCount(), 9);
    EXPECT_EQ(hosted.controller->getParamNormalized(Karsel::kParamMode), 0.5);
}

TEST(ControllerLifecycle, CreateInstanceGivesDistinctObjectsWithOneReference)
{
    // A null context is passed, as HostedController does; each call must give a new object.
    FUnknown* a = Karsel::FenrowCompController::createInstance(nullptr);
    FUnknown* b = Karsel::FenrowCompController::createInstance(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // Each object starts with one reference: releasing a returns 0, while b goes to 2 on addRef
    // and back to 0 after two releases.
    EXPECT_EQ(a->release(), 0u);
    EXPECT_EQ(b->addRef(), 2u);
    b->release();
    EXPECT_EQ(b->release(), 0u);
}

// The editor itself is tested with the GUI library running (tests/editor).
TEST_F(ControllerTest, CreateViewAnswersNullForOtherViewNames)
{
    // Capitalised "Editor", an empty name and a null name must all come back null.
    EXPECT_EQ(controller().createView("Editor"), nullptr);
    EXPECT_EQ(controller().createView(""), nullptr);
    EXPECT_EQ(controller().createView(nullptr), nullptr);
}

} // namespace
} // namespace ControllerTest
