/*
 * Keeps a label's full text together with a shortened copy that fits the view width. The copy is
 * recomputed whenever the text, truncation mode, size or draw style changes, and draw shows it
 * when there is one. Widths come from a 1x1 scratch bitmap device, so measuring needs no draw
 * context. sizeToFit instead widens the view to the full text.
 */
#include "ctextlabel.h"
#include "../cdrawcontext.h"
#include "../platform/platformfactory.h"

namespace VSTGUI
{
namespace
{

// Measures text off screen, for layout decisions made outside draw.
CCoord measureText(const UTF8String& text, CFontRef font)
{
    // No font, empty text, or a failed bitmap or device all measure as zero width.
    if (!font || text.empty())
        return 0.;
    const auto& factory = getPlatformFactory();
    auto scratch = factory.createBitmap(CPoint(1., 1.));
    if (!scratch)
        return 0.;
    auto device = factory.createBitmapDrawDevice(scratch);
    return device ? device->getStringWidth(text, *font) : 0.;
}

} // namespace

CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr txt, CBitmap* background,
                       const int32_t style)
    : CParamDisplay(size, background, style)
{
    setText(UTF8String(txt));
}

CTextLabel::CTextLabel(const CTextLabel& v)
    : CParamDisplay(v), textTruncateMode(v.textTruncateMode), text(v.text),
      truncatedText(v.truncatedText)
{
}

void CTextLabel::setText(const UTF8String& txt)
{
    if (text == txt)
        return;
    text = txt;
    calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::setTextTruncateMode(TextTruncateMode mode)
{
    if (textTruncateMode == mode)
        return;
    textTruncateMode = mode;
    calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::calculateTruncatedText()
{
    // An empty truncatedText means the full text is shown.
    truncatedText.clear();
    if (textTruncateMode == kTruncateNone || text.empty() || !fontID)
        return;
    // A width of 100 with inset x 4 leaves 92.
    const CCoord available = getWidth() - 2. * getTextInset().x;
    if (measureText(text, fontID) <= available)
        return;
    // drop whole characters from one end until the text with ".." fits
    const std::string& full = text.getString();
    // Cut points that land on a UTF-8 continuation byte are skipped, so no character is split.
    auto isLead = [](unsigned char c) { return (c & 0xC0) != 0x80; };
    // Tail mode on "abcdef" tries "abcde..", then "abcd.."; head mode tries "..bcdef", then
    // "..cdef". The first candidate that fits wins, and if none does the text is just "..".
    for (size_t cut = 1; cut < full.size(); ++cut)
    {
        std::string candidate;
        if (textTruncateMode == kTruncateHead)
        {
            if (!isLead(static_cast<unsigned char>(full[cut])))
                continue;
            candidate = ".." + full.substr(cut);
        }
        else
        {
            const size_t keep = full.size() - cut;
            if (!isLead(static_cast<unsigned char>(full[keep])))
                continue;
            candidate = full.substr(0, keep) + "..";
        }
        if (measureText(UTF8String(candidate), fontID) <= available)
        {
            truncatedText = UTF8String(std::move(candidate));
            return;
        }
    }
    truncatedText = UTF8String("..");
}

void CTextLabel::draw(CDrawContext* pContext)
{
    drawBack(pContext);
    drawPlatformText(pContext, truncatedText.empty() ? text : truncatedText);
    setDirty(false);
}

bool CTextLabel::sizeToFit()
{
    if (!fontID)
        return false;
    const auto width = measureText(text, fontID);
    if (width <= 0.)
        return false;
    CRect r(getViewSize());
    // Text 40 wide with inset 3 gives a width of 48; the mouse area takes the same rectangle.
    r.setWidth(width + 2. * getTextInset().x + 2.);
    setViewSize(r);
    setMouseableArea(r);
    return true;
}

void CTextLabel::setViewSize(const CRect& rect, bool doInvalid)
{
    CParamDisplay::setViewSize(rect, doInvalid);
    calculateTruncatedText();
}

void CTextLabel::drawStyleChanged()
{
    CParamDisplay::drawStyleChanged();
    // A font change alters every measured width.
    calculateTruncatedText();
}

} // namespace VSTGUI
