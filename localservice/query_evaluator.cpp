/*
 * Parses a query text into a tree of comparisons joined by AND and OR, and tests items against
 * that tree. Parse runs cParser over the text and keeps the root; Matches walks the tree, fetching
 * attribute values through the caller's lookup and measuring ages from the time it is given. Texts
 * in the query are folded to lower case while parsing, so that a value already folded can be
 * searched without folding again. The wildcard search stands apart from the tree and can be called
 * by itself.
 */
#include "localservice/query_evaluator.h"

#include "query/date_widget_manager.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <set>

// One node of the tree. And and Or nodes use only myChildren; a Compare node has no children and
// uses the fields below them. A bracketed value sets exactly one of myNumber and myDay, a quoted
// one neither, and MatchesCompare relies on that when it dereferences them.
struct lsQuery::Node {
    enum class Type : uint8_t { And, Or, Compare };
    enum class Op : uint8_t { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Within, NotWithin };
    // The bracket decides how a value is read: Quote is text, Square a number, a date or, after @,
    // a count of days, and Curly a count of hours.
    enum class Bracket : uint8_t { Quote, Square, Curly };
    Type myType = Type::Compare;
    std::vector<std::shared_ptr<const Node>> myChildren;
    uint16_t myAttribute = 0;
    Op myOp = Op::Equal;
    Bracket myBracket = Bracket::Quote;
    std::string myText;                 // a quoted text, trimmed and folded to lower case
    std::optional<int64_t> myNumber;    // a bracketed number (a count for @)
    std::optional<int64_t> myDay;       // a bracketed date: days since 1970
};

namespace {

using Node = lsQuery::Node;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(char a, char b) { return Lower(a) == Lower(b); }

// Days since 1970 in UTC: 2 January 1970 becomes 86400 seconds, so day 1. MatchesCompare divides
// an item's time by the same 86400, which makes the two comparable.
int64_t DayOf(int theYear, int theMonth, int theDay)
{
    std::tm fields{};
    fields.tm_year = theYear - 1900;
    fields.tm_mon = theMonth - 1;
    fields.tm_mday = theDay;
    return int64_t(timegm(&fields)) / 86400;
}

// A recursive descent parser with one position, myAt, which each successful step leaves just
// behind what it read. A null node means failure, with the reason in myError, and is passed
// straight up. The text is only viewed, so it must outlive the parser.
class cParser {
public:
    cParser(std::string_view theText, std::string& theError) : myText(theText), myError(theError) {}

    std::shared_ptr<const Node> ParseAll()
    {
        auto theRoot = ParseOr(0);
        // Trailing blanks are skipped first, so that only a real leftover fails: 1=[2] x is
        // refused with x at position 6.
        if (theRoot && (SkipBlanks(), myAt != myText.size()))
            return Fail("unexpected \"" + std::string(1, myText[myAt]) + "\" at " + std::to_string(myAt));
        return theRoot;
    }

private:
    std::shared_ptr<const Node> Fail(std::string theWhy)
    {
        // The first reason is kept, as it was found closest to the trouble.
        if (myError.empty())
            myError = std::move(theWhy);
        return nullptr;
    }
    void SkipBlanks()
    {
        while (myAt < myText.size() && myText[myAt] == ' ')
            ++myAt;
    }
    // A conjunction word at the position (followed by a blank, a bracket or the end).
    bool TakeWord(std::string_view theWord)
    {
        SkipBlanks();
        // myAt never passes the end, so this subtraction cannot wrap.
        if (myText.size() - myAt < theWord.size())
            return false;
        for (size_t i = 0; i < theWord.size(); ++i)
            if (!SameIgnoringCase(myText[myAt + i], theWord[i]))
                return false;
        // The word must end here, so that ORDER is not read as OR, while AND( is taken. myAt moves
        // past the word only on a full match.
        const size_t theEnd = myAt + theWord.size();
        if (theEnd < myText.size() && myText[theEnd] != ' ' && myText[theEnd] != '(')
            return false;
        myAt = theEnd;
        return true;
    }
    std::shared_ptr<const Node> Join(Node::Type theType, std::vector<std::shared_ptr<const Node>> theParts)
    {
        // A single part is returned as it is, so parentheses and lone comparisons add no extra
        // level to the tree.
        if (theParts.size() == 1)
            return theParts.front();
        auto theNode = std::make_shared<Node>();
        theNode->myType = theType;
        theNode->myChildren = std::move(theParts);
        return theNode;
    }
    // OR binds more loosely than AND because its parts are whole AND chains: 1="a" OR 2="b" AND
    // 3="c" becomes an Or of the first comparison and an And of the other two.
    std::shared_ptr<const Node> ParseOr(int theDepth)
    {
        std::vector<std::shared_ptr<const Node>> theParts;
        do {
            auto thePart = ParseAnd(theDepth);
            if (!thePart)
                return nullptr;
            theParts.push_back(std::move(thePart));
        } while (TakeWord("OR"));
        return Join(Node::Type::Or, std::move(theParts));
    }
    std::shared_ptr<const Node> ParseAnd(int theDepth)
    {
        std::vector<std::shared_ptr<const Node>> theParts;
        do {
            auto thePart = ParsePrimary(theDepth);
            if (!thePart)
                return nullptr;
            theParts.push_back(std::move(thePart));
        } while (TakeWord("AND"));
        return Join(Node::Type::And, std::move(theParts));
    }
    std::shared_ptr<const Node> ParsePrimary(int theDepth)
    {
        SkipBlanks();
        if (myAt >= myText.size())
            return Fail("the query ends where a comparison should follow");
        if (myText[myAt] == '(') {
            // theDepth counts the parentheses already open. The limit bounds the recursion here
            // and in the later walks over the tree.
            if (theDepth >= lsQuery::kMaxDepth)
                return Fail("more than " + std::to_string(lsQuery::kMaxDepth) + " levels of parentheses");
            ++myAt;
            auto theInner = ParseOr(theDepth + 1);
            if (!theInner)
                return nullptr;
            SkipBlanks();
            if (myAt >= myText.size() || myText[myAt] != ')')
                return Fail("a parenthesis is not closed");
            ++myAt;
            return theInner;
        }
        return ParseComparison();
    }
    std::shared_ptr<const Node> ParseComparison()
    {
        auto theNode = std::make_shared<Node>();
        size_t theEnd = myAt;
        // At most five digits are read, so the number fits an unsigned and from_chars cannot
        // overflow. A longer run of digits fails the range test: 123456 is read as 12345, which is
        // above 260.
        while (theEnd < myText.size() && theEnd - myAt < 5 && myText[theEnd] >= '0' && myText[theEnd] <= '9')
            ++theEnd;
        unsigned theAttribute = 0;
        std::from_chars(myText.data() + myAt, myText.data() + theEnd, theAttribute);
        if (theEnd == myAt || theAttribute == 0 || theAttribute > 260)
            return Fail("an attribute id (1-260) is expected at " + std::to_string(myAt));
        theNode->myAttribute = uint16_t(theAttribute);
        myAt = theEnd;
        SkipBlanks();
        // The order matters: >= and <= must stand before > and <, or >=[5] would be read as >
        // followed by a stray =.
        static constexpr std::pair<std::string_view, Node::Op> kOps[] = {
            {"!@", Node::Op::NotWithin}, {"!=", Node::Op::NotEqual}, {">=", Node::Op::GreaterEqual},
            {"<=", Node::Op::LessEqual}, {"@", Node::Op::Within},    {"=", Node::Op::Equal},
            {">", Node::Op::Greater},    {"<", Node::Op::Less},
        };
        bool theHasOp = false;
        for (const auto& [theToken, theOp] : kOps)
            if (myText.substr(myAt, theToken.size()) == theToken) {
                theNode->myOp = theOp;
                myAt += theToken.size();
                theHasOp = true;
                break;
            }
        if (!theHasOp)
            return Fail("a comparison operator is expected at " + std::to_string(myAt));
        SkipBlanks();
        if (myAt >= myText.size())
            return Fail("a value is expected at the end");
        const char theOpen = myText[myAt];
        const char theClose = theOpen == '"' ? '"' : theOpen == '[' ? ']' : theOpen == '{' ? '}' : 0;
        if (!theClose)
            return Fail("a value in \"\", [] or {} is expected at " + std::to_string(myAt));
        // The value ends at the first closing sign. There is no escape, so a quoted text cannot
        // hold a quote.
        const size_t theValueEnd = myText.find(theClose, myAt + 1);
        if (theValueEnd == std::string_view::npos)
            return Fail("a value is not closed");
        std::string_view theValue = myText.substr(myAt + 1, theValueEnd - myAt - 1);
        myAt = theValueEnd + 1;
        theNode->myBracket = theOpen == '"' ? Node::Bracket::Quote : theOpen == '[' ? Node::Bracket::Square : Node::Bracket::Curly;
        const bool isAge = theNode->myOp == Node::Op::Within || theNode->myOp == Node::Op::NotWithin;
        if (theNode->myBracket == Node::Bracket::Quote) {
            if (isAge)
                return Fail("@ compares with a number of days or hours");
            // Blanks around the text are dropped. A text of nothing but blanks becomes empty, and
            // = with an empty text matches every item whose attribute is a text.
            const size_t theFirst = theValue.find_first_not_of(' ');
            theNode->myText = theFirst == std::string_view::npos
                                  ? std::string()
                                  : std::string(theValue.substr(theFirst, theValue.find_last_not_of(' ') + 1 - theFirst));
            // Every comparison of a text ignores case: folded once here, not for each item.
            lsFoldCase(theNode->myText);
            return theNode;
        }
        if (theNode->myBracket == Node::Bracket::Curly && !isAge)
            return Fail("{} holds hours, for @ and !@");
        int64_t theNumber = 0;
        const auto [thePtr, theFailure] = std::from_chars(theValue.data(), theValue.data() + theValue.size(), theNumber);
        // The number must use up the whole value. In 12/31 from_chars stops after 12, so the value
        // goes on to ParseDate instead of being taken as 12.
        if (theFailure == std::errc() && thePtr == theValue.data() + theValue.size() && !theValue.empty()) {
            theNode->myNumber = theNumber;
        } else if (!isAge) {
            const auto theDate = zDateWidgetManager::ParseDate(theValue);
            if (!theDate)
                return Fail("\"" + std::string(theValue) + "\" is neither a number nor a date");
            theNode->myDay = DayOf(theDate->myYear, theDate->myMonth, theDate->myDay);
        } else {
            return Fail("@ needs a number of days or hours");
        }
        return theNode;
    }

    std::string_view myText;
    std::string& myError;
    size_t myAt = 0;
};

// Serves texts, compared byte by byte, and 64-bit numbers. Within and NotWithin are settled by the
// caller before it gets here.
template <class T>
bool Compare(Node::Op theOp, const T& theLeft, const T& theRight)
{
    switch (theOp) {
    case Node::Op::Equal: return theLeft == theRight;
    case Node::Op::NotEqual: return theLeft != theRight;
    case Node::Op::Greater: return theLeft > theRight;
    case Node::Op::Less: return theLeft < theRight;
    case Node::Op::GreaterEqual: return theLeft >= theRight;
    case Node::Op::LessEqual: return theLeft <= theRight;
    default: return false;
    }
}

bool MatchesCompare(const Node& theNode, const lsQuery::Lookup& theLookup, uint32_t theNow)
{
    using Kind = lsQuery::Value::Kind;
    const lsQuery::Value& theValue = theLookup(theNode.myAttribute);
    // An attribute whose value is of another kind than the comparison needs fails =, the orderings
    // and @, but satisfies != and !@. Each kind test below returns this flag for that reason.
    const bool isNegative = theNode.myOp == Node::Op::NotEqual || theNode.myOp == Node::Op::NotWithin;
    if (theNode.myBracket == Node::Bracket::Quote) {
        if (theValue.myKind != Kind::Text)
            return isNegative;
        // On texts = means "contains", with * as a wildcard, so "mail" matches "New Mail". The
        // node's text is folded already; a value marked as folded can therefore take the plain
        // search.
        if (theNode.myOp == Node::Op::Equal || theNode.myOp == Node::Op::NotEqual)
            return (theValue.myIsFolded ? lsFoldedWildcardContains(theValue.myText, theNode.myText)
                                        : lsWildcardContains(theValue.myText, theNode.myText))
                   != isNegative;
        // The orderings compare the whole texts after folding, and * is an ordinary character
        // here.
        std::string theLeft = theValue.myText, theRight = theNode.myText;
        std::transform(theLeft.begin(), theLeft.end(), theLeft.begin(), Lower);
        std::transform(theRight.begin(), theRight.end(), theRight.begin(), Lower);
        return Compare(theNode.myOp, theLeft, theRight);
    }
    if (theNode.myOp == Node::Op::Within || theNode.myOp == Node::Op::NotWithin) {
        if (theValue.myKind != Kind::Date)
            return isNegative;
        // A span past the clock's whole range covers every date; clamped first, the product cannot
        // overflow however many hours or days the query names.
        constexpr int64_t kClockRange = int64_t(1) << 32;
        // Turned into seconds: {12} gives 43200 and [2] gives 172800. Even the clamped limit times
        // 86400 stays far inside 64 bits.
        const int64_t theSpan = std::clamp<int64_t>(*theNode.myNumber, -kClockRange, kClockRange)
                                * (theNode.myBracket == Node::Bracket::Curly ? 3600 : 86400);
        // A date later than theNow is not within any span, so !@ matches it. The limit itself
        // still counts as within.
        const bool isWithin = theValue.myNumber <= theNow && theNow - theValue.myNumber <= theSpan;
        return isWithin != isNegative;
    }
    if (theNode.myDay) {
        if (theValue.myKind != Kind::Date)
            return isNegative;
        // Whole UTC days are compared: = with day 1 matches each second from 86400 to 172799, and
        // > starts only with the day after.
        return Compare(theNode.myOp, theValue.myNumber / 86400, *theNode.myDay);
    }
    // A plain number is compared with Number values only; a date attribute counts as another kind
    // here.
    if (theValue.myKind != Kind::Number)
        return isNegative;
    return Compare(theNode.myOp, theValue.myNumber, *theNode.myNumber);
}

bool MatchesNode(const Node& theNode, const lsQuery::Lookup& theLookup, uint32_t theNow)
{
    switch (theNode.myType) {
    case Node::Type::And:
        // Children are tested in the order written and the walk stops at the first that settles
        // the answer, so later attributes may not be looked up at all.
        return std::all_of(theNode.myChildren.begin(), theNode.myChildren.end(),
                           [&](const auto& theChild) { return MatchesNode(*theChild, theLookup, theNow); });
    case Node::Type::Or:
        return std::any_of(theNode.myChildren.begin(), theNode.myChildren.end(),
                           [&](const auto& theChild) { return MatchesNode(*theChild, theLookup, theNow); });
    default: return MatchesCompare(theNode, theLookup, theNow);
    }
}

// The set gives each attribute once and in ascending order, however often the query names it.
void CollectAttributes(const Node& theNode, std::set<uint16_t>& theAttributes)
{
    if (theNode.myType == Node::Type::Compare)
        theAttributes.insert(theNode.myAttribute);
    for (const auto& theChild : theNode.myChildren)
        CollectAttributes(*theChild, theAttributes);
}

// The position of theNeedle in theText from theFrom on, without regard to case.
size_t FindIgnoringCase(std::string_view theText, std::string_view theNeedle, size_t theFrom)
{
    // Needed when the text is used up: std::search would then answer the end, which reads as not
    // found, and a pattern ending in * would fail.
    if (theNeedle.empty())
        return theFrom;
    // A lambda, not the function's address, so that the comparison is inlined.
    const auto theFound = std::search(theText.begin() + std::ptrdiff_t(theFrom), theText.end(), theNeedle.begin(),
                                      theNeedle.end(), [](char a, char b) { return SameIgnoringCase(a, b); });
    return theFound == theText.end() ? std::string_view::npos : size_t(theFound - theText.begin());
}

} // namespace

// Folds ASCII letters in place, byte for byte, so the length stays the same.
void lsFoldCase(std::string& theText) { std::transform(theText.begin(), theText.end(), theText.begin(), Lower); }

namespace {

// Finds the parts between the stars one after another, each behind the one before. With "ab*cd" in
// "xxabyycd", "ab" is found at 2, the search goes on from 4 and "cd" is found at 6. Taking the
// earliest place for each part leaves the most text for the rest, so no going back is needed.
// Nothing ties the pattern to the start or end of the text.
template <bool isFolded>
bool WildcardContains(std::string_view theText, std::string_view thePattern)
{
    size_t at = 0;
    size_t theStart = 0;
    // With <= an empty pattern, or the empty part after a last star, still gets its turn; theStart
    // then passes the size and ends the loop.
    while (theStart <= thePattern.size()) {
        const size_t theStar = std::min(thePattern.find('*', theStart), thePattern.size());
        const std::string_view thePart = thePattern.substr(theStart, theStar - theStart);
        const size_t theFound = isFolded ? theText.find(thePart, at) : FindIgnoringCase(theText, thePart, at);
        if (theFound == std::string_view::npos)
            return false;
        at = theFound + thePart.size();
        theStart = theStar + 1;
    }
    return true;
}

} // namespace

bool lsWildcardContains(std::string_view theText, std::string_view thePattern)
{
    return WildcardContains<false>(theText, thePattern);
}

// Compares bytes as they are, so both arguments must have been through lsFoldCase or an equal
// folding.
bool lsFoldedWildcardContains(std::string_view theText, std::string_view thePattern)
{
    return WildcardContains<true>(theText, thePattern);
}

std::string lsQuery::Combine(std::string_view theBase, std::string_view theQuery)
{
    // A side that is empty or all blanks is left out, since an AND with nothing beside it would
    // not parse. If both are blank the result is blank too, and Parse refuses that.
    const bool hasBase = theBase.find_first_not_of(' ') != std::string_view::npos;
    const bool hasQuery = theQuery.find_first_not_of(' ') != std::string_view::npos;
    if (hasBase && hasQuery)
        return std::string(theBase) + " AND " + std::string(theQuery);
    return std::string(hasBase ? theBase : theQuery);
}

std::optional<lsQuery> lsQuery::Parse(std::string_view theText, std::string& theError)
{
    // Cleared first because Fail writes only into an empty error; an old message would otherwise
    // hide the new one.
    theError.clear();
    if (theText.size() > kMaxText) {
        theError = "a query of " + std::to_string(theText.size()) + " bytes, more than " + std::to_string(kMaxText);
        return std::nullopt;
    }
    cParser theParser(theText, theError);
    std::shared_ptr<const Node> theRoot = theParser.ParseAll();
    if (!theRoot)
        return std::nullopt;
    // A query is made here only with a root, so Matches and GetAttributes can follow myRoot
    // without a test.
    return lsQuery(std::move(theRoot));
}

bool lsQuery::Matches(const Lookup& theLookup, uint32_t theNow) const { return MatchesNode(*myRoot, theLookup, theNow); }

std::vector<uint16_t> lsQuery::GetAttributes() const
{
    std::set<uint16_t> theAttributes;
    CollectAttributes(*myRoot, theAttributes);
    return {theAttributes.begin(), theAttributes.end()};
}
