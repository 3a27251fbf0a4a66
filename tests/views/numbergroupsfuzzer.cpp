// Arbitrary bytes as a mode switch's "button-rects" and "led-spots" texts:
// the reader never reads past the text's end, stalls on no exponent, makes
// no empty group, and the switch keeps only groups long enough.
#include "modeswitch.h"
#include "numbergroups.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    size_t numbers = 0;
    for (const auto& group : Karsel::parseNumberGroups(text))
    {
        check(!group.empty());
        numbers += group.size();
    }
    // every number starts at a distinct character
    check(numbers <= size);

    const char* p = text.c_str();
    double value = 0.;
    const char* end = Karsel::parseNumber(p, value);
    check(end >= p && end <= p + text.size());

    auto modeSwitch = VSTGUI::makeOwned<Karsel::ModeSwitch>(VSTGUI::CRect(0, 0, 120, 40));
    modeSwitch->setButtonRects(text);
    modeSwitch->setLEDSpots(text);
    check(modeSwitch->buttonRectsText == text && modeSwitch->ledSpotsText == text);
    check(modeSwitch->buttonRects.size() + modeSwitch->ledSpots.size() <= numbers);

    // drawing whatever came of it
    VSTGUI::RecordingDrawDevice device;
    VSTGUI::CDrawContext context(device, VSTGUI::CRect(0, 0, 120, 40));
    modeSwitch->setValueNormalized(0.5f);
    modeSwitch->draw(&context);
    return 0;
}
