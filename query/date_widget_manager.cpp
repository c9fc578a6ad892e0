/*
 * Turns a date or age comparison into query text, a label for the row and a saved string, and
 * reads that string back. BuildQuery normalizes the typed dates before it writes them anywhere, so
 * the query, the label and the saved string carry the same ones. RestoreValues splits the saved
 * string by position, so the two methods must agree on the order of the fields. The greeting flag
 * is shared by all managers, not kept per row.
 */
#include "query/date_widget_manager.h"

#include "query/attribute_state_manager.h"

#include <charconv>
#include <ctime>
#include <string>
#include <vector>

namespace {

uint16_t theGreetingFlag = 0;

bool IsLeap(int theYear) { return (theYear % 4 == 0 && theYear % 100 != 0) || theYear % 400 == 0; }

int DaysIn(int theYear, int theMonth)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // theMonth indexes the table, so it must be 1 to 12; ParseDate tests that before it calls
    // here.
    return theMonth == 2 && IsLeap(theYear) ? 29 : kDays[theMonth - 1];
}

// A field of 1 to 4 digits.
std::optional<std::pair<int, size_t>> DigitsOf(std::string_view theText)
{
    size_t n = 0;
    // Counting goes on to a fifth digit so that a run of five or more is refused, not cut to its
    // first four.
    while (n < theText.size() && n < 5 && theText[n] >= '0' && theText[n] <= '9')
        ++n;
    if (n == 0 || n > 4)
        return std::nullopt;
    int theValue = 0;
    std::from_chars(theText.data(), theText.data() + n, theValue);
    return std::pair{theValue, n};
}

bool IsDigits(std::string_view theText)
{
    if (theText.empty() || theText.size() > 9)
        return false;
    for (char c : theText)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The fields of a saved term, one blank between two: an empty field (a date that did not parse)
// keeps its place.
std::vector<std::string> Fields(std::string_view theText)
{
    std::vector<std::string> theFields;
    size_t at = 0;
    // The test is <= so that a trailing blank still yields a last empty field: "3 1/2/1995 " gives
    // "3", "1/2/1995" and "".
    while (at <= theText.size()) {
        const size_t theEnd = std::min(theText.find(' ', at), theText.size());
        theFields.emplace_back(theText.substr(at, theEnd - at));
        at = theEnd + 1;
    }
    return theFields;
}

} // namespace

std::optional<zDateWidgetManager::Date> zDateWidgetManager::ParseDate(std::string_view theText)
{
    while (!theText.empty() && theText.front() == ' ')
        theText.remove_prefix(1);
    while (!theText.empty() && theText.back() == ' ')
        theText.remove_suffix(1);
    int theParts[3] = {};
    size_t theDigits = 0;
    for (int i = 0; i < 3; ++i) {
        const auto theField = DigitsOf(theText);
        if (!theField)
            return std::nullopt;
        theParts[i] = theField->first;
        // Overwritten on each pass, so it ends as the length of the year field, which picks the
        // century rule below.
        theDigits = theField->second;
        theText.remove_prefix(theField->second);
        if (i < 2) {
            if (theText.empty() || theText.front() != '/')
                return std::nullopt;
            theText.remove_prefix(1);
        }
    }
    if (!theText.empty())
        return std::nullopt;
    Date theDate{theParts[2], theParts[0], theParts[1]};
    // "1/2/95" becomes 1995 and "1/2/49" 2049; a year of three digits, or of four that start with
    // 0, is refused.
    if (theDigits <= 2)
        theDate.myYear += theDate.myYear >= 50 ? 1900 : 2000;
    else if (theDigits != 4 || theDate.myYear < 1000)
        return std::nullopt;
    if (theDate.myMonth < 1 || theDate.myMonth > 12 || theDate.myDay < 1
        || theDate.myDay > DaysIn(theDate.myYear, theDate.myMonth))
        return std::nullopt;
    return theDate;
}

std::string zDateWidgetManager::FormatDate(const Date& theDate)
{
    return std::to_string(theDate.myMonth) + "/" + std::to_string(theDate.myDay) + "/" + std::to_string(theDate.myYear);
}

std::string zDateWidgetManager::NormalizeDate(std::string_view theText)
{
    const std::optional<Date> theDate = ParseDate(theText);
    return theDate ? FormatDate(*theDate) : std::string();
}

uint16_t zDateWidgetManager::GetGreetingFlag() { return theGreetingFlag; }

void zDateWidgetManager::SetGreetingFlag(uint16_t theValue) { theGreetingFlag = theValue; }

void zDateWidgetManager::InitValues(Values& theValues, uint32_t theNow) const
{
    theValues.myFirstNumber = "30";
    theValues.myOperator = kAfter;
    theValues.myUnits = kDays;
    const std::time_t theTime = theNow;
    std::tm theLocal{};
    localtime_r(&theTime, &theLocal);
    // tm counts years from 1900 and months from 0, while Date holds the calendar numbers.
    const std::string theToday = FormatDate({theLocal.tm_year + 1900, theLocal.tm_mon + 1, theLocal.tm_mday});
    theValues.myFirstDate = theToday;
    theValues.mySecondDate = theToday;
}

void zDateWidgetManager::BuildQuery(const Values& theValues, std::string_view theAttributePart,
                                    cDynString& theDisplayed, cDynString& thePiece, zAttributeStateManager& theState)
{
    const std::string theAttribute(theAttributePart);
    const std::string theWithin = IsDigits(theValues.myFirstNumber.View()) ? std::string(theValues.myFirstNumber.View())
                                                                            : std::string();
    const std::string theFirst = NormalizeDate(theValues.myFirstDate.View());
    const std::string theSecond = NormalizeDate(theValues.mySecondDate.View());
    const uint16_t theUnits = mySearchFull && theValues.myUnits == kHours ? kHours : kDays;
    const char* theOpen = theUnits == kHours ? "{" : "[";
    const char* theClose = theUnits == kHours ? "}" : "]";
    // An operator not on offer, such as Not Within without SearchFull, is treated as After.
    const uint16_t theOperator = theValues.myOperator < GetOperatorCount() ? theValues.myOperator : kAfter;
    std::string theText = "( " + theAttribute;
    std::string theShown = theFirst;
    std::string theSaved = std::to_string(theOperator) + " ";
    switch (theOperator) {
    case kBefore: theText += "< [" + theFirst + "]"; theSaved += theFirst; break;
    case kOn: theText += "= [" + theFirst + "]"; theSaved += theFirst; break;
    case kBetween:
        // With the attribute part "A ", 1/2/95 and 1/9/95 give "( A >= [1/2/1995] AND A <=
        // [1/9/1995] )" and the saved value "3 1/2/1995 1/9/1995".
        theText += ">= [" + theFirst + "] AND " + theAttribute + "<= [" + theSecond + "]";
        theShown += ", " + theSecond;
        theSaved += theFirst + " " + theSecond;
        break;
    case kWithin:
    case kNotWithin:
        // The brackets carry the unit: 30 days is "@ [30]", 30 hours "@ {30}". The label shows the
        // number without its unit, while the saved value ends in it, as in "4 30 1" for hours.
        theText += (theOperator == kWithin ? "@ " : "!@ ") + std::string(theOpen) + theWithin + theClose;
        theShown = (theOperator == kWithin ? "Within " : "Not Within ") + theWithin;
        theSaved += theWithin + " " + std::to_string(theUnits);
        break;
    default: theText += "> [" + theFirst + "]"; theSaved += theFirst; break;
    }
    theText += " )";
    thePiece = theText;
    theDisplayed = theShown;
    theState.SetValue(theSaved);
    if (theOperator == kOn) {
        // theFirst is already normalized, so parsing fails only when it is empty; month 8 and day
        // 5 give 8 * 100 + 5 = 805 in any year.
        const std::optional<Date> theDate = ParseDate(theFirst);
        if (theDate && theDate->myMonth * 100 + theDate->myDay == 805)
            theGreetingFlag = 1;
    }
}

void zDateWidgetManager::RestoreValues(const zAttributeStateManager& theState, Values& theValues)
{
    const std::vector<std::string> theFields = Fields(theState.GetValue().View());
    // A field the saved text lacks reads as empty, so a short value cannot index past the end.
    auto field = [&](size_t theIndex) { return theIndex < theFields.size() ? theFields[theIndex] : std::string(); };
    const std::string theOperatorText = field(0);
    uint16_t theOperator = kAfter;
    // from_chars leaves theOperator alone when the text is not a number or does not fit, so After
    // stands.
    std::from_chars(theOperatorText.data(), theOperatorText.data() + theOperatorText.size(), theOperator);
    theValues.myOperator = theOperator < GetOperatorCount() ? theOperator : kAfter;
    // Only the members the operator uses are set; the others keep what the caller had in them.
    switch (theValues.myOperator) {
    case kBetween:
        theValues.myFirstDate = field(1);
        theValues.mySecondDate = field(2);
        break;
    case kWithin:
    case kNotWithin:
        theValues.myFirstNumber = field(1);
        theValues.myUnits = mySearchFull && field(2) == "1" ? kHours : kDays;
        break;
    default: theValues.myFirstDate = field(1); break;
    }
}
