#include "browsers/text_cell.h"

#include "browsers/browser_keys_p.h"
#include "browsers/browser_row.h"
#include "itemviewers/color_table.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/device_context.h"
#include "platform/ui/font.h"
#include "viewers/property_lookup.h"
#include "viewers/view_init.h"

#include <string>

using namespace zBrowserKeys;

namespace {

constexpr std::string_view kEllipsis = "...";

COLORREF DesignColor(uint8_t theNumber)
{
    zColorTable* table = zViewInit::GetColorTable();
    return table ? COLORREF(table->GetColor(theNumber)) : (theNumber == kOVWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

}   // namespace

void zVWCText::ConstructPane()
{
    zVWCell::ConstructPane();
    uint16_t justification = LEFTJUST;
    GetInheritedEnumOrDefault(zBDKey(kVALJUST), justification, LEFTJUST);
    myJustification = justification == CENTERJUST ? 1 : justification == RIGHTJUST ? 2 : 0;
    GetInheritedLongOrDefault(zBDKey(kWIDTH), myWidth, 0);
    myFont = &GetFont(0, 0, 12);
    GetInheritedColorOrDefault(zBDKey(kFORGROUNDCOLOR), myTextColor, kOVBlack);
    if (auto dc = cDeviceContext::CreateInformationContext()) {
        dc->SelectFont(*myFont);
        myEllipsisWidth = dc->GetTextWidth(kEllipsis);
    }
    if (const zBDKeyValue* value = FindKeyValueInElementOrStyle(*this, zBDKey(kVALUE)); value && value->GetKey().IsFlagged())
        myValueAttribute = value->GetWord().GetUShort();
}

bool zVWCText::IsValid() const
{
    return zVWCell::IsValid() && (IsState(VW_BEING_BUILT_STATE) || myFont != nullptr);
}

std::unique_ptr<cDynString> zVWCText::GetValue(zBrowserRow&)
{
    std::unique_ptr<cDynString> text;
    if (!GetInheritedString(zBDKey(kVALUE), text))
        return nullptr;
    return text;
}

void zVWCText::FitText(const cDeviceContext& theDC, std::string& theText, const cRect& theRect) const
{
    const int32_t room = theRect.GetWidth() - myEllipsisWidth;
    if (theDC.GetTextWidth(theText) <= room)
        return;
    size_t fits = 0;
    while (fits < theText.size() && theDC.GetTextWidth(std::string_view(theText).substr(0, fits + 1)) <= room)
        ++fits;
    theText.resize(fits);
    theText.append(kEllipsis);
}

void zVWCText::Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect&)
{
    const cFont previousFont = theDC.SelectFont(*myFont);
    std::unique_ptr<cDynString> value = GetValue(theRow);
    if (!value) {
        theDC.SelectFont(previousFont);
        return;
    }
    const bool inverted = InvertsOnSelection() && theRow.IsSelected();
    cRect band = GetCellRect();
    if (IsDiscussionStyle())
        band = cRect(0, band.GetTop(), myWidth, band.GetBottom());
    COLORREF textColor = DesignColor(myTextColor);
    const COLORREF previousBackground = theDC.GetBkColor();
    COLORREF background = previousBackground;
    if (inverted) {
        if (myTextColor == kOVBlack || textColor == GetSysColor(COLOR_HIGHLIGHT))
            textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
        background = GetSysColor(COLOR_HIGHLIGHT);
        theDC.SetBkColor(background);
    }
    if (IsDiscussionStyle())
        theDC.FillRect(band, background);
    else if (inverted)
        theDC.FillRect(GetCellRect(), background);
    cRect textRect = GetCellRect();
    if (myValueAttribute == aidTitle) {
        const int32_t state = GetRowAttribute(theRow, aidSurchargeState);
        if (state >= 1 && state <= 3) {
            std::unique_ptr<cBitmap> bitmap;
            try {
                bitmap = cBitmap::FromResource(kSurchargeBitmaps[state - 1]);
            } catch (...) {
                bitmap.reset();
            }
            if (bitmap) {
                const int32_t top = textRect.GetTop() + (textRect.GetHeight() - bitmap->GetHeight()) / 2 - 1;
                theDC.DrawBitmap(*bitmap, textRect.GetLeft(), top);
                textRect = cRect(textRect.GetLeft() + bitmap->GetWidth() + 2, textRect.GetTop(), textRect.GetRight(),
                                 textRect.GetBottom());
            }
        }
    }
    std::string text(value->View());
    FitText(theDC, text, textRect);
    const COLORREF previousText = theDC.SetTextColor(textColor);
    const int previousMode = theDC.SetBkMode(TRANSPARENT);
    const uint16_t flags = DT_SINGLELINE | DT_NOPREFIX
                           | (myJustification == 1 ? DT_CENTER : myJustification == 2 ? DT_RIGHT : DT_LEFT);
    theDC.DrawText(text, textRect, flags);
    theDC.SetBkMode(previousMode);
    theDC.SetTextColor(previousText);
    if (inverted)
        theDC.SetBkColor(previousBackground);
    theDC.SelectFont(previousFont);
}

void zVWCSummary::ConstructPane()
{
    zVWCText::ConstructPane();
    uint16_t count = 47;
    GetInheritedUShortOrDefault(zBDKey(kCHILDCOUNTATTRIBUTE), count, 47);
    myCountAttribute = count;
    mySingular = cDynString::FromResource(kStrings, 0);
    myPlural = cDynString::FromResource(kStrings, 1);
    myTemplate = cDynString::FromResource(kStrings, 2);
}

bool zVWCSummary::IsValid() const
{
    return zVWCText::IsValid() && (IsState(VW_BEING_BUILT_STATE) || !myTemplate.View().empty());
}

std::string zVWCSummary::FillTemplate(std::string_view theTemplate, std::string_view theFirst,
                                      std::string_view theSecond, std::string_view theThird)
{
    std::string result;
    for (size_t i = 0; i < theTemplate.size(); ++i) {
        if (theTemplate.compare(i, 2, "%%") == 0 && i + 2 < theTemplate.size() && theTemplate[i + 2] >= '1'
            && theTemplate[i + 2] <= '3') {
            const char which = theTemplate[i + 2];
            result.append(which == '1' ? theFirst : which == '2' ? theSecond : theThird);
            i += 2;
            continue;
        }
        result.push_back(theTemplate[i]);
    }
    return result;
}

std::unique_ptr<cDynString> zVWCSummary::GetValue(zBrowserRow& theRow)
{
    std::unique_ptr<cDynString> text = zVWCText::GetValue(theRow);
    if (!text)
        return nullptr;
    int32_t count = 0;
    std::string name;
    if (theRow.HasItem()) {
        zItemLocker locker(theRow.GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>()) {
            count = item->GetAttribute(myCountAttribute).GetLong();
            if (const auto* childName = item->GetAttribute(count == 1 ? aidChildNameSingular : aidChildNamePlural)
                                            .GetPointer<cString>())
                name = std::string(childName->View());
        }
    }
    if (name.empty())
        name = std::string((count == 1 ? mySingular : myPlural).View());
    return std::make_unique<cDynString>(FillTemplate(myTemplate.View(), text->View(), std::to_string(count), name));
}
