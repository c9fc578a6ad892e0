#pragma once
// zWidgetManager: the behaviour of one kind of value entry of a search form. Each attribute that
// a query manager offers owns one; it turns what the user entered in the attribute's term row
// into a piece of query text, the value shown for the row and the row's saved state, and reads
// such a state back into the row's values. The seven kinds are told apart by their kind code,
// which is also the code under which an attribute manager stores its widget manager.
//
// The query text: each piece is "( " term " )"; every comparison in a term begins with the
// attribute part ("12 " for attribute 12); the Find dialog joins the pieces of its rows with
// " AND ". Free text (BuildTermQuery) turns words, quotes, conjunctions (AND, OR, &, |, ",") and
// negations (NOT, ~, !) into comparisons "12 = "w"" and "12 != "w"". A double quote inside a
// value cannot be written: it ends the quoted word.

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class zAttributeStateManager;

class zWidgetManager : public cObject {
    OV_CLASS(zWidgetManager, cObject)

    enum Kind : uint16_t {
        kText = 9639,
        kRadioButtons = 9640,
        kListBox = 9641,
        kTeeterTotter = 9642,
        kDate = 9643,
        kNumber = 9644,
        kCheckBox = 9645,
    };
    // The radio buttons of a term row: the first and the second choice.
    static constexpr uint16_t kFirstButton = 10003, kSecondButton = 10004;

    // What a term row's value controls hold for its attribute (the controls a kind does not use
    // stay as they are).
    struct Values {
        cDynString myText;                 // the edit field (text, teeter-totter)
        uint16_t myOperator = 0;           // the selected operator (date, number)
        cDynString myFirstDate;            // the two date fields, as typed
        cDynString mySecondDate;
        cDynString myFirstNumber;          // the two number fields (the first is also the date's Within count)
        cDynString mySecondNumber;
        uint16_t myUnits = 0;              // the date's units: 0 days, 1 hours
        int32_t mySelected = -1;           // the selected value of the value list (list box), -1 none
        uint16_t myCheckedButton = 0;      // kFirstButton, kSecondButton or 0 (radio buttons)
    };

    ~zWidgetManager() override = default;

    virtual std::unique_ptr<zWidgetManager> Clone() const = 0;
    virtual uint16_t GetKindControlID() const = 0;
    // The kind's own stored part (nothing for most kinds).
    virtual void Write(zLinearizer&) const {}
    // Whether the kind holds enough values to be offered.
    virtual bool IsDesignComplete() const { return true; }
    // What a designer sets up for the kind in the Add Attributes dialog: nothing, a list of values
    // (list box, check box), or two texts (radio buttons); and those values, in order.
    enum class Design { None, ValueList, TwoValues };
    virtual Design GetDesign() const { return Design::None; }
    virtual std::vector<std::string> GetDesignValues() const { return {}; }
    virtual void SetDesignValues(const std::vector<std::string>&) {}
    // What a fresh row shows; theNow (seconds since 1970) is today for the date kind.
    virtual void InitValues(Values&, uint32_t /*theNow*/) const {}
    // theAttributePart is the attribute id in decimal and one blank. Fills thePiece (empty when
    // called), theDisplayed and the state's word and value as the kind keeps them.
    virtual void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                            cDynString& thePiece, zAttributeStateManager& theState) = 0;
    // The row's values for a saved state.
    virtual void RestoreValues(const zAttributeStateManager& theState, Values& theValues) = 0;

    // A new widget manager of theKind; null for a code that names no kind.
    static std::unique_ptr<zWidgetManager> Create(uint16_t theKind);
    // Reads the stored part of theKind; null, reading nothing, for a code that names no kind.
    static std::unique_ptr<zWidgetManager> Read(uint16_t theKind, zDecompressor& theSource);

    // Appends the free-text query of theText for theAttributePart to thePiece (" AND " first when
    // thePiece is not empty). An empty text searches for "*".
    static void BuildTermQuery(std::string_view theAttributePart, std::string_view theText, std::string& thePiece);
    // Emits theWord (when not empty) with theOperator, then theConjunction (when not empty).
    static void AppendTerm(std::string& thePiece, std::string_view theOperator, std::string& theWord,
                           std::string_view theConjunction);
    // Upper-cases theWord: 1 for a conjunction (AND, OR; &, | and "," become AND and OR), 2 for a
    // negation (NOT; ~ becomes NOT), else 0.
    static int ClassifyWord(std::string& theWord);
};
