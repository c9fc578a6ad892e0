/*
 * Passes the entered text unchanged to the display and the saved state, and lets BuildTermQuery
 * turn it into comparisons. RestoreValues takes the text from the state's value, so no query text
 * is ever parsed back.
 */
#include "query/text_widget_manager.h"

#include "query/attribute_state_manager.h"

void zTextWidgetManager::BuildQuery(const Values& theValues, std::string_view theAttributePart,
                                    cDynString& theDisplayed, cDynString& thePiece, zAttributeStateManager& theState)
{
    theDisplayed = theValues.myText;
    theState.SetValue(theValues.myText.View());
    std::string thePieceText(thePiece.View());
    BuildTermQuery(theAttributePart, theValues.myText.View(), thePieceText);
    thePiece = thePieceText;
}

void zTextWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values& theValues)
{
    theValues.myText = theState.GetValue();
}
