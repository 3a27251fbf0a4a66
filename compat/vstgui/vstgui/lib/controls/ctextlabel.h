// CTextLabel: a parameter display that shows a fixed text.
#pragma once

#include "cparamdisplay.h"

namespace VSTGUI
{

class CTextLabel : public CParamDisplay
{
public:
    CTextLabel(const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
               const int32_t style = 0);
    CTextLabel(const CTextLabel& textLabel);

    virtual void setText(const UTF8String& txt);
    virtual const UTF8String& getText() const { return text; }

    enum TextTruncateMode
    {
        kTruncateNone = 0,
        // Drops characters from the start and puts ".." in front; kTruncateTail drops them from
        // the end instead.
        kTruncateHead,
        kTruncateTail
    };
    virtual void setTextTruncateMode(TextTruncateMode mode);
    TextTruncateMode getTextTruncateMode() const { return textTruncateMode; }
    // Empty when the mode is kTruncateNone, the text is empty, there is no font, or the full text
    // fits.
    const UTF8String& getTruncatedText() const { return truncatedText; }

    void draw(CDrawContext* pContext) override;
    bool sizeToFit() override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void drawStyleChanged() override;

    CLASS_METHODS(CTextLabel, CParamDisplay)
protected:
    ~CTextLabel() noexcept override = default;
    // Must run after any change to the text, mode, width or font, since draw relies on its result.
    void calculateTruncatedText();

    TextTruncateMode textTruncateMode{kTruncateNone};
    UTF8String text;
    UTF8String truncatedText;
};

} // namespace VSTGUI
