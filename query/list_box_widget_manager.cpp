/*
 * Builds the query piece for a term whose value is picked from a fixed list, and stores and copies
 * that list. The list box takes one index from theValues; the check-box version ignores theValues
 * and works from myChoiceMask, where bit i stands for value i. Saved states hold positions, not
 * texts, so a change to the order of the values changes what an old state selects.
 */
#include "query/list_box_widget_manager.h"

#include "query/attribute_state_manager.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zListBoxWidgetManager::zListBoxWidgetManager(const std::vector<std::string>& theValues)
{
    for (const std::string& theValue : theValues)
        AddValue(theValue);
}

zListBoxWidgetManager::zListBoxWidgetManager(zDecompressor& theSource)
{
    theSource.ReadObjectList(myValues);
}

// The list owns its strings, so a copy needs new ones of its own.
zListBoxWidgetManager::zListBoxWidgetManager(const zListBoxWidgetManager& theOther) : zWidgetManager(theOther)
{
    for (uint16_t i = 0; i < theOther.myValues.GetCount(); ++i)
        myValues.Append(std::make_unique<cDynString>(*theOther.myValues.Get(i)));
}

void zListBoxWidgetManager::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteObjectList(myValues);
}

void zListBoxWidgetManager::AddValue(std::string_view theValue)
{
    myValues.Append(std::make_unique<cDynString>(theValue));
}

std::vector<std::string> zListBoxWidgetManager::GetDesignValues() const
{
    std::vector<std::string> theValues;
    for (uint16_t i = 0; i < myValues.GetCount(); ++i)
        theValues.push_back(myValues.Get(i)->Std());
    return theValues;
}

void zListBoxWidgetManager::SetDesignValues(const std::vector<std::string>& theValues)
{
    myValues.DeleteAll();
    for (const std::string& theValue : theValues)
        AddValue(theValue);
}

void zListBoxWidgetManager::InitValues(Values& theValues, uint32_t) const
{
    // An empty list has nothing to select, which -1 marks.
    theValues.mySelected = myValues.GetCount() != 0 ? 0 : -1;
}

void zListBoxWidgetManager::BuildQuery(const Values& theValues, std::string_view theAttributePart,
                                       cDynString& theDisplayed, cDynString& thePiece, zAttributeStateManager& theState)
{
    // mySelected may be -1 or point past the list; either gives an empty value, and the piece is
    // still written.
    const bool theIsSelected = theValues.mySelected >= 0 && theValues.mySelected < myValues.GetCount();
    theDisplayed = theIsSelected ? *myValues.Get(uint16_t(theValues.mySelected)) : cDynString();
    // The blank after the value inside the quotes is the form the service has always been sent.
    thePiece = "( " + std::string(theAttributePart) + "= \"" + std::string(theDisplayed.View()) + " \" )";
    theState.SetState(theIsSelected ? uint16_t(theValues.mySelected) : 0);
}

void zListBoxWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values& theValues)
{
    // A saved index past the end of the present list selects nothing.
    theValues.mySelected = theState.GetState() < myValues.GetCount() ? theState.GetState() : -1;
}

zCheckBoxWidgetManager::zCheckBoxWidgetManager(const std::vector<std::string>& theValues)
{
    // The values are added here, not through the base constructor, because there AddValue would be
    // the base version and would not stop at kMaxValues.
    for (const std::string& theValue : theValues)
        AddValue(theValue);
}

zCheckBoxWidgetManager::zCheckBoxWidgetManager(zDecompressor& theSource) : zListBoxWidgetManager(theSource)
{
    // The base constructor reads the stored list straight into myValues, past AddValue's limit, so
    // any surplus is dropped from the end here.
    KeepAtMostMaxValues();
}

void zCheckBoxWidgetManager::KeepAtMostMaxValues()
{
    while (myValues.GetCount() > kMaxValues)
        myValues.RemoveAt(uint16_t(myValues.GetCount() - 1));
}

void zCheckBoxWidgetManager::AddValue(std::string_view theValue)
{
    if (myValues.GetCount() < kMaxValues)
        zListBoxWidgetManager::AddValue(theValue);
}

std::string zCheckBoxWidgetManager::GetChosenValues() const
{
    std::string theText;
    for (uint16_t i = 0; i < myValues.GetCount(); ++i) {
        // With values Red, Green, Blue and mask 5 (bits 0 and 2) the text is "Red" OR "Blue".
        if (!(myChoiceMask & (uint32_t(1) << i)))
            continue;
        if (!theText.empty())
            theText += " OR ";
        theText += '"';
        theText += myValues.Get(i)->View();
        theText += '"';
    }
    return theText;
}

void zCheckBoxWidgetManager::BuildQuery(const Values&, std::string_view theAttributePart, cDynString& theDisplayed,
                                        cDynString& thePiece, zAttributeStateManager& theState)
{
    const std::string theChosen = GetChosenValues();
    theDisplayed = theChosen;
    // The piece passes through a std::string that starts with its present text, for BuildTermQuery
    // to work on.
    std::string thePieceText(thePiece.View());
    BuildTermQuery(theAttributePart, theChosen, thePieceText);
    thePiece = thePieceText;
    theState.SetState(uint16_t(myChoiceMask));
}

void zCheckBoxWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values&)
{
    myChoiceMask = theState.GetState();
}
