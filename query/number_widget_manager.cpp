/*
 * Turns a comparison operator and one or two typed numbers into a query term, and keeps the
 * operator so that a saved search can show it again. BuildQuery passes the typed text through
 * NumberOf, so only plain decimal integers reach the term. RestoreValues sets the operator alone
 * and leaves the number fields as they are.
 */
#include "query/number_widget_manager.h"

#include "query/attribute_state_manager.h"

#include <charconv>
#include <string>

int32_t zNumberWidgetManager::NumberOf(std::string_view theText)
{
    while (!theText.empty() && theText.front() == ' ')
        theText.remove_prefix(1);
    while (!theText.empty() && theText.back() == ' ')
        theText.remove_suffix(1);
    int32_t theValue = 0;
    // Reading stops at the first character that doesn't fit, and the end check turns such a
    // partial read into 0. " 42 " gives 42 and "-7" gives -7, but "12a", "+5" and "2147483648"
    // (too large for 32 bits) give 0.
    const auto [theEnd, theError] = std::from_chars(theText.data(), theText.data() + theText.size(), theValue);
    return theError == std::errc() && theEnd == theText.data() + theText.size() ? theValue : 0;
}

void zNumberWidgetManager::InitValues(Values& theValues, uint32_t) const
{
    theValues.myOperator = kEquals;
    theValues.myFirstNumber = cDynString();
    theValues.mySecondNumber = cDynString();
}

void zNumberWidgetManager::BuildQuery(const Values& theValues, std::string_view theAttributePart,
                                      cDynString& theDisplayed, cDynString& thePiece, zAttributeStateManager& theState)
{
    const std::string theAttribute(theAttributePart);
    const std::string theFirst = std::to_string(NumberOf(theValues.myFirstNumber.View()));
    std::string theTerm;
    switch (theValues.myOperator) {
    case kLessThan: theTerm = theAttribute + "<= [" + theFirst + "]"; break;
    case kGreaterThan: theTerm = theAttribute + ">= [" + theFirst + "]"; break;
    case kBetween:
        // The attribute part is needed before both bounds: with "A", 5 and 10 the piece becomes "(
        // A>= [5] AND A<= [10] )".
        theTerm = theAttribute + ">= [" + theFirst + "] AND " + theAttribute + "<= ["
                  + std::to_string(NumberOf(theValues.mySecondNumber.View())) + "]";
        break;
    default: theTerm = theAttribute + "= [" + theFirst + "]"; break;
    }
    thePiece = "( " + theTerm + " )";
    theDisplayed = cDynString();
    // An operator above kBetween was built as Equals by the default case, so it is saved as Equals
    // too.
    theState.SetState(theValues.myOperator <= kBetween ? theValues.myOperator : kEquals);
}

void zNumberWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values& theValues)
{
    theValues.myOperator = theState.GetState() <= kBetween ? theState.GetState() : kEquals;
}
