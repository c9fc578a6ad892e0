/*
 * Makes the widget manager for a kind code and turns free text into comparisons of query text.
 * Create builds a fresh one, while Read lets the kinds with stored data load it and leaves the
 * rest to Create. BuildTermQuery scans the text character by character, collecting a word and the
 * operator due for it; AppendTerm writes both out, for example at a conjunction, a closing quote
 * or the end of the text. A word index lets the scan look ahead for conjunctions and negations
 * without rereading blanks.
 */
#include "query/widget_manager.h"

#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/number_widget_manager.h"
#include "query/radio_button_widget_manager.h"
#include "query/text_widget_manager.h"

#include <vector>

namespace {

char Upper(char theChar) { return (theChar >= 'a' && theChar <= 'z') ? char(theChar - 'a' + 'A') : theChar; }

std::string UpperCased(std::string_view theText)
{
    std::string theResult(theText);
    for (char& c : theResult)
        c = Upper(c);
    return theResult;
}

// Where each word of the text starts and ends, so that looking at the next word costs nothing
// however many blanks come before it: the scan stays linear in the text's length.
class cWordIndex {
public:
    // Fills both tables from the end, where an entry either holds its own index or takes over its
    // right neighbour's answer. For "a b" myNextWord becomes 0, 2, 2, 3 and myWordEnd 1, 1, 3, 3.
    // The extra last entry stands for the end of the text and gives an empty word.
    explicit cWordIndex(const std::string& theText) : myText(theText), myNextWord(theText.size() + 1), myWordEnd(theText.size() + 1)
    {
        const size_t n = theText.size();
        myNextWord[n] = n;
        myWordEnd[n] = n;
        for (size_t i = n; i-- > 0;) {
            myNextWord[i] = theText[i] == ' ' ? myNextWord[i + 1] : i;
            myWordEnd[i] = theText[i] == ' ' ? i : myWordEnd[i + 1];
        }
    }
    // The word after the blanks from theAt on: its start and its end (the first blank after it,
    // or the end of the text). Empty when only blanks follow.
    std::pair<size_t, size_t> NextWord(size_t theAt) const
    {
        if (theAt >= myText.size())
            return {myText.size(), myText.size()};
        const size_t theStart = myNextWord[theAt];
        return {theStart, myWordEnd[theStart]};
    }

private:
    // Held by reference, so the text must outlive the index and must not change once the tables
    // are built.
    const std::string& myText;
    std::vector<size_t> myNextWord;
    std::vector<size_t> myWordEnd;
};

// A conjunction or negation is at most three characters; a longer word is looked at no further.
int ClassifyAt(const std::string& theText, std::pair<size_t, size_t> theWord, std::string& theClassified)
{
    // Without this limit, a run of blanks before a long word would copy and upper-case that word
    // once per blank.
    if (theWord.second - theWord.first > 3) {
        theClassified.clear();
        return 0;
    }
    theClassified = theText.substr(theWord.first, theWord.second - theWord.first);
    return zWidgetManager::ClassifyWord(theClassified);
}

} // namespace

std::unique_ptr<zWidgetManager> zWidgetManager::Create(uint16_t theKind)
{
    switch (theKind) {
    case kText: return std::make_unique<zTextWidgetManager>();
    case kRadioButtons: return std::make_unique<zRadioButtonWidgetManager>();
    case kListBox: return std::make_unique<zListBoxWidgetManager>();
    case kTeeterTotter: return std::make_unique<zTeeterTotterWidgetManager>();
    case kDate: return std::make_unique<zDateWidgetManager>();
    case kNumber: return std::make_unique<zNumberWidgetManager>();
    case kCheckBox: return std::make_unique<zCheckBoxWidgetManager>();
    default: return nullptr;
    }
}

std::unique_ptr<zWidgetManager> zWidgetManager::Read(uint16_t theKind, zDecompressor& theSource)
{
    switch (theKind) {
    case kRadioButtons: return std::make_unique<zRadioButtonWidgetManager>(theSource);
    case kListBox: return std::make_unique<zListBoxWidgetManager>(theSource);
    case kCheckBox: return std::make_unique<zCheckBoxWidgetManager>(theSource);
    default: return Create(theKind);   // the other kinds store nothing of their own
    }
}

int zWidgetManager::ClassifyWord(std::string& theWord)
{
    // The upper-cased text stays in theWord even when the answer is 0, so a caller that needs the
    // original spelling passes a copy, as ClassifyAt does.
    theWord = UpperCased(theWord);
    if (theWord == "AND" || theWord == "OR")
        return 1;
    if (theWord == "NOT")
        return 2;
    if (theWord == "&") {
        theWord = "AND";
        return 1;
    }
    if (theWord == "|" || theWord == ",") {
        theWord = "OR";
        return 1;
    }
    if (theWord == "~") {
        theWord = "NOT";
        return 2;
    }
    return 0;
}

void zWidgetManager::AppendTerm(std::string& thePiece, std::string_view theOperator, std::string& theWord,
                                std::string_view theConjunction)
{
    if (!theWord.empty()) {
        thePiece.append(theOperator);
        thePiece += '"';
        thePiece += theWord;
        thePiece += '"';
        theWord.clear();
    }
    if (!theConjunction.empty()) {
        thePiece += ' ';
        thePiece.append(theConjunction);
        thePiece += ' ';
    }
}

// The scan keeps the recorded quirks of the syntax on purpose (the service reads them): blanks
// that follow a conjunction stay in the next word, and "!" after a word negates the whole phrase
// while nothing has been written yet.
void zWidgetManager::BuildTermQuery(std::string_view theAttributePart, std::string_view theText, std::string& thePiece)
{
    const std::string theEqual = std::string(theAttributePart) + "= ";
    const std::string theNotEqual = std::string(theAttributePart) + "!= ";
    std::string theCopy(theText.empty() ? std::string_view("*") : theText);
    // The added blank makes sure that the find below succeeds and that a last unquoted word meets
    // a separator that writes it out.
    theCopy += ' ';
    thePiece += thePiece.empty() ? "( " : " AND ( ";

    std::string theWord;
    std::string_view theOperator = theEqual;
    bool theIsQuoting = false;
    // Keeps a negation that follows a conjunction from adding a second AND: "cat and not dog"
    // gives 12 = "cat" AND 12 != "  dog".
    bool theIsJoined = false;
    size_t at = 0;
    const std::string theFirst = UpperCased(theCopy.substr(0, theCopy.find(' ')));
    // A leading negation has no blank before it from which the lookahead could find it, so it is
    // handled here; for NOT the scan then starts at 4, past the word and its blank.
    if (theFirst == "NOT" || theFirst == "~") {
        theOperator = theNotEqual;
        theIsJoined = true;
        at = theFirst.size() + 1;
    }
    const cWordIndex theWords(theCopy);
    std::string theNext;
    for (; at < theCopy.size(); ++at) {
        const char c = theCopy[at];
        if (theIsQuoting) {
            if (c == '"') {
                AppendTerm(thePiece, theOperator, theWord, "");
                theIsQuoting = false;
                continue;
            }
            theWord += c;
            if (c != ' ' && c != '(' && c != ')' && c != '|' && c != ',' && c != '&' && c != '!')
                theIsJoined = false;
            continue;
        }
        switch (c) {
        case '|':
        case ',':
        case '&':
            AppendTerm(thePiece, theOperator, theWord, c == '&' ? "AND" : "OR");
            theOperator = theEqual;
            theIsJoined = true;
            break;
        case '!':
            // When thePiece came in empty, its size is still 2 ("( ") until something is written,
            // so "cat!dog" becomes 12 != "catdog", while "a|b!c" becomes 12 = "a" OR 12 = "b" AND
            // 12 != "c".
            if (!theIsJoined && thePiece.size() > 2)
                AppendTerm(thePiece, theEqual, theWord, "AND");
            theOperator = theNotEqual;
            break;
        case ' ': {
            // theWord is complete at a blank, so this is where the next word is examined. "cat and
            // dog" gives 12 = "cat" AND 12 = "  dog": one blank is added in this round, the other
            // when the blank after "and" is reached.
            const auto theSpan = theWords.NextWord(at + 1);
            const bool theHasNext = theSpan.second > theSpan.first;
            switch (ClassifyAt(theCopy, theSpan, theNext)) {
            case 1:
                AppendTerm(thePiece, theOperator, theWord, theNext);
                theOperator = theEqual;
                // Stopping short of the blank lets the next round look ahead from it, which is how
                // NOT is found after AND.
                at = theSpan.second - 1;   // the character after the word is looked at next
                theIsJoined = true;
                break;
            case 2:
                if (!theIsJoined)
                    AppendTerm(thePiece, theEqual, theWord, "AND");
                theOperator = theNotEqual;
                at = theSpan.second;       // the blank after the word is skipped
                break;
            default:
                break;
            }
            // A blank between two plain words stays in the phrase, so "red car" is one value; with
            // only blanks left, the word is written out instead.
            if (theHasNext)
                theWord += ' ';
            else if (!theWord.empty())
                AppendTerm(thePiece, theOperator, theWord, "");
            else
                theWord += ' ';
            break;
        }
        case '"':
            theIsQuoting = true;
            break;
        case '(':
            thePiece += '(';
            break;
        case ')': {
            AppendTerm(thePiece, theOperator, theWord, "");
            thePiece += ") ";
            auto theSpan = theWords.NextWord(at + 1);
            if (ClassifyAt(theCopy, theSpan, theNext) == 1) {
                thePiece += ' ';
                thePiece += theNext;
                thePiece += ' ';
                // Moves past the conjunction and its blank, so that, unlike in the blank case, no
                // blank enters the next word: "(a) and not b" compares with "b".
                at = theSpan.second;
            }
            theSpan = theWords.NextWord(at + 1);
            if (ClassifyAt(theCopy, theSpan, theNext) == 2) {
                theOperator = theNotEqual;
                at = theSpan.second;
            } else {
                theOperator = theEqual;
            }
            break;
        }
        default:
            theWord += c;
            theIsJoined = false;
            break;
        }
    }
    thePiece += " )";
}
