/*
 * Turns the checked one of two designer texts into a query condition and saves only the button's
 * id, so RestoreValues can check the same button again whatever the texts say by then.
 */
#include "query/radio_button_widget_manager.h"

#include "query/attribute_state_manager.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zRadioButtonWidgetManager::zRadioButtonWidgetManager(zDecompressor& theSource)
{
    // Read in the order in which Write puts them out; nothing here marks which text is which, so
    // changing one side alone would swap the choices.
    theSource.ReadString(myFirstChoice);
    theSource.ReadString(mySecondChoice);
}

void zRadioButtonWidgetManager::SetDesignValues(const std::vector<std::string>& theValues)
{
    myFirstChoice = theValues.size() > 0 ? theValues[0] : std::string();
    mySecondChoice = theValues.size() > 1 ? theValues[1] : std::string();
}

void zRadioButtonWidgetManager::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteString(myFirstChoice.View());
    theLinearizer.WriteString(mySecondChoice.View());
}

void zRadioButtonWidgetManager::BuildQuery(const Values& theValues, std::string_view theAttributePart,
                                           cDynString& theDisplayed, cDynString& thePiece,
                                           zAttributeStateManager& theState)
{
    // With no button checked nothing was chosen: the row searches for the empty text.
    const cDynString* theLabel = theValues.myCheckedButton == kFirstButton    ? &myFirstChoice
                                 : theValues.myCheckedButton == kSecondButton ? &mySecondChoice
                                                                              : nullptr;
    theDisplayed = theLabel ? *theLabel : cDynString();
    // An attribute part of A with the label Yes gives ( A= "Yes" ), and with no button checked (
    // A= "" ).
    thePiece = "( " + std::string(theAttributePart) + "= \"" + std::string(theDisplayed.View()) + "\" )";
    // 0 stands for no button; RestoreValues hands it back unchanged.
    theState.SetState(theLabel ? theValues.myCheckedButton : 0);
}

void zRadioButtonWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values& theValues)
{
    theValues.myCheckedButton = theState.GetState();
}
