#include "cfont.h"

namespace VSTGUI
{
namespace
{

// The stock fonts live for the whole module; exit () may drop them early.
struct StockFont
{
    CFontDesc* font;
    StockFont(UTF8StringPtr name, CCoord size, int32_t style = 0)
        : font(new CFontDesc(name, size, style))
    {
    }
    ~StockFont() { release(); }
    void release()
    {
        if (font)
            font->forget();
        font = nullptr;
    }
};

StockFont gSystemFont("DejaVu Sans", 12);
StockFont gNormalFontVeryBig("DejaVu Sans", 18);
StockFont gNormalFontBig("DejaVu Sans", 14);
StockFont gNormalFont("DejaVu Sans", 12);
StockFont gNormalFontSmall("DejaVu Sans", 11);
StockFont gNormalFontSmaller("DejaVu Sans", 10);
StockFont gNormalFontVerySmall("DejaVu Sans", 9);
StockFont gSymbolFont("DejaVu Sans", 12);

} // namespace

const CFontRef kSystemFont = gSystemFont.font;
const CFontRef kNormalFontVeryBig = gNormalFontVeryBig.font;
const CFontRef kNormalFontBig = gNormalFontBig.font;
const CFontRef kNormalFont = gNormalFont.font;
const CFontRef kNormalFontSmall = gNormalFontSmall.font;
const CFontRef kNormalFontSmaller = gNormalFontSmaller.font;
const CFontRef kNormalFontVerySmall = gNormalFontVerySmall.font;
const CFontRef kSymbolFont = gSymbolFont.font;

void CFontDesc::cleanup()
{
    // The stock fonts stay valid until the module unloads: views made after
    // exit () and re-init still use them.
}

} // namespace VSTGUI
