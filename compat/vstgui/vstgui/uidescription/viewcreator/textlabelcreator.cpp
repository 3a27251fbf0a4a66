/*
 * Describes the CTextLabel view to the UI description layer. It creates a default label, applies
 * the title and truncate-mode attributes from a description, writes both back as strings, and
 * lists the truncate-mode choices. Titles are stored with each line break written as the two
 * characters backslash and n. apply turns those pairs into real breaks, and getAttributeValue
 * turns real breaks back into pairs. Truncate modes travel as names, and a name's position in
 * kTruncateModeNames is its numeric CTextLabel::TextTruncateMode value, so apply,
 * getAttributeValue and getPossibleListValues all depend on that table's order.
 */
#include "textlabelcreator.h"

#include "../../lib/controls/ctextlabel.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../uiattributes.h"

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

const std::string kAttrTruncateMode = "truncate-mode";
// The modes in the order of CTextLabel::TextTruncateMode.
const std::string kTruncateModeNames[] = {"none", "head", "tail"};

} // namespace

IdStringPtr TextLabelCreator::getViewName() const
{
    return kCTextLabel;
}

IdStringPtr TextLabelCreator::getBaseViewName() const
{
    return kCParamDisplay;
}

UTF8StringPtr TextLabelCreator::getDisplayName() const
{
    return "Label";
}

CView* TextLabelCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // A fresh label is 100 by 20 with the text "Label"; apply then overwrites whatever the
    // description supplies.
    return new CTextLabel(CRect(0, 0, 100, 20), "Label");
}

bool TextLabelCreator::apply(CView* view, const UIAttributes& attributes,
                             const IUIDescription*) const
{
    // Only CTextLabel views are accepted; any other view, or null, makes apply answer false
    // without changing anything.
    auto* label = dynamic_cast<CTextLabel*>(view);
    if (label == nullptr)
        return false;
    if (const auto* title = attributes.getAttributeValue(kAttrTitle))
    {
        // Files write a line break as the two characters "\n".
        std::string text;
        text.reserve(title->size());
        // Example: the four characters a, backslash, n, b become the three characters a, line
        // break, b. A backslash not followed by n, or one at the very end, is copied as it is.
        for (size_t i = 0; i < title->size(); ++i)
        {
            if ((*title)[i] == '\\' && i + 1 < title->size() && (*title)[i + 1] == 'n')
            {
                text += '\n';
                // Skips the n that was consumed together with the backslash.
                ++i;
            }
            else
            {
                text += (*title)[i];
            }
        }
        label->setText(UTF8String(text));
    }
    if (const auto* mode = attributes.getAttributeValue(kAttrTruncateMode))
    {
        // A name not in the table leaves the current mode unchanged; the three names differ, so at
        // most one matches.
        for (int32_t i = 0; i < 3; ++i)
        {
            if (*mode == kTruncateModeNames[i])
                label->setTextTruncateMode(static_cast<CTextLabel::TextTruncateMode>(i));
        }
    }
    return true;
}

bool TextLabelCreator::getAttributeNames(StringList& attributeNames) const
{
    attributeNames.push_back(kAttrTitle);
    attributeNames.push_back(kAttrTruncateMode);
    return true;
}

auto TextLabelCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrTitle)
        return kStringType;
    if (attributeName == kAttrTruncateMode)
        return kListType;
    return kUnknownType;
}

bool TextLabelCreator::getAttributeValue(CView* view, const string& attributeName,
                                         string& stringValue, const IUIDescription*) const
{
    auto* label = dynamic_cast<CTextLabel*>(view);
    if (label == nullptr)
        return false;
    if (attributeName == kAttrTitle)
    {
        stringValue.clear();
        // Each real line break is written as backslash followed by n, the form apply reads back.
        for (const char c : label->getText().getString())
        {
            if (c == '\n')
                stringValue += "\\n";
            else
                stringValue += c;
        }
        return true;
    }
    if (attributeName == kAttrTruncateMode)
    {
        const auto mode = static_cast<int32_t>(label->getTextTruncateMode());
        // A mode outside the table's three entries answers false instead of indexing past
        // kTruncateModeNames.
        if (mode < 0 || mode > 2)
            return false;
        stringValue = kTruncateModeNames[mode];
        return true;
    }
    return false;
}

bool TextLabelCreator::getPossibleListValues(const string& attributeName,
                                             ConstStringPtrList& values) const
{
    if (attributeName != kAttrTruncateMode)
        return false;
    // The pointers refer to the namespace-scope table, which has static storage, so they stay
    // valid after the call returns.
    for (const auto& name : kTruncateModeNames)
        values.push_back(&name);
    return true;
}

} // namespace UIViewCreator
} // namespace VSTGUI
