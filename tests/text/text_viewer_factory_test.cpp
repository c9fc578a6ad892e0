/*
 * Checks which viewer class is built for a stored design element, depending on its type, its keys,
 * the keys of the enclosing element and the body element it names. Each case goes through the
 * fixture's Show, which stores a document and a design and builds the tree; the class of the one
 * subviewer is then compared by name. A second test checks the registry entries that such a build
 * relies on.
 */
#include "itemviewers/dummy_viewer.h"
#include "platform/ui/template_item.h"
#include "tests/text/text_viewer_fixture.h"
#include "text/styled_text_viewer.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_viewer.h"
#include "text/text_init.h"

#include <string>

namespace {

constexpr uint16_t kISEDITABLE = 280, kELEMENTID = 305, kELEMENTNAME = 345, kISVISIBLE = 357;

using TextViewerFactory = TextViewerTest;

// Element 1 a plain text (the root), element 2 a text aggregate element.
void PlainAndAggregate(zDocumentSecondary& theBody)
{
    // The aggregate is given this text element, so element 1 has to exist first.
    auto* theText = zElement::CreateIn<zTextElement>(theBody, 1);
    theBody.SetRootElement(theText->GetElementID());
    DocumentTest::SetContent(*theText, "abc\r");
    auto* theAggregate = zElement::CreateIn<zTextAggregateElement>(theBody, 2);
    theAggregate->SetTextElement(*theText);
}

std::string ClassOf(const zVWView* theViewer)
{
    if (!theViewer)
        return "none";
    // A dynamic_cast to a base class succeeds too, so a derived class has to be asked for before
    // its base.
    if (dynamic_cast<const zVWTextAggregate*>(theViewer))
        return "aggregate";
    if (dynamic_cast<const zVWStyledText*>(theViewer))
        return "styled";
    if (dynamic_cast<const zVWPlainText*>(theViewer))
        return "plain";
    if (dynamic_cast<const zVWColDummy*>(theViewer))
        return "placeholder";
    return "other";
}

// myKeys go to the viewer's own element, myTopKeys to the element of the top viewer that encloses
// it.
struct FactoryCase {
    const char* myName;
    uint16_t myType;
    std::vector<KV> myKeys;
    std::vector<KV> myTopKeys;
    const char* myClass;
};

TEST_F(TextViewerFactory, ChoosesTheViewerClassFromTheDesignAndTheBody)
{
    // Id 9 is in no body made here, and no flow is set up under the name "margin". In the
    // visibility cases, type 430 heeds the enclosing element unless its own key overrides it,
    // while type 431 looks at its own key alone.
    const FactoryCase theCases[] = {
        {"no ISEDITABLE over a plain text", 430, {{kELEMENTID, 1u}}, {}, "aggregate"},
        {"no ISEDITABLE over nothing", 430, {{kELEMENTID, 9u}}, {}, "aggregate"},
        {"read-only over a text aggregate element", 430, {{kISEDITABLE, 0u}, {kELEMENTID, 2u}}, {}, "aggregate"},
        {"read-only over a plain text", 430, {{kISEDITABLE, 0u}, {kELEMENTID, 1u}}, {}, "plain"},
        {"read-only over an absent id", 430, {{kISEDITABLE, 0u}, {kELEMENTID, 9u}}, {}, "placeholder"},
        {"read-only naming the body flow", 430, {{kISEDITABLE, 0u}, {kELEMENTNAME, std::string("body")}}, {}, "plain"},
        {"read-only naming no flow: the root", 430, {{kISEDITABLE, 0u}, {kELEMENTNAME, std::string("margin")}}, {},
         "plain"},
        {"hidden by the enclosing element", 430, {}, {{kISVISIBLE, 0u}}, "placeholder"},
        {"shown by its own element", 430, {{kISVISIBLE, 1u}}, {{kISVISIBLE, 0u}}, "aggregate"},
        {"styled: only its own element counts", 431, {}, {{kISVISIBLE, 0u}}, "styled"},
        {"styled, hidden", 431, {{kISVISIBLE, 0u}}, {}, "placeholder"},
    };
    for (const FactoryCase& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        auto& theTop = Show(theCase.myType, "", theCase.myKeys, PlainAndAggregate, theCase.myTopKeys);
        EXPECT_EQ(ClassOf(theTop.GetSubviewerAt(0)), theCase.myClass);
        // Placeholders have to leave the building state as well.
        EXPECT_FALSE(theTop.GetSubviewerAt(0)->IsState(zVWView::VW_BEING_BUILT_STATE));
        // Drops the tree, then the design lock, then the body, before the next Show replaces the
        // document and design they were made from.
        LetGo();
    }
}

TEST_F(TextViewerFactory, TheStartUpObjectMakesNoControls)
{
    zTextInit theInit(nullptr);
    theInit.Start();
    EXPECT_EQ(theInit.CreateControl(cTemplateItem(), 0), nullptr);
    for (uint16_t theType : {430, 431, 432}) {
        // FindCtor reports the class's kind through this variable, beside the factory it returns.
        int16_t theKind = 0;
        EXPECT_NE(zInspectorRegistry::FindCtor(theType, theKind), nullptr);
        EXPECT_EQ(theKind, zViewClassNode::Collection);
    }
    // The parent types form a chain: 430 under 431 under 432.
    EXPECT_EQ(zInspectorRegistry::FindNode(430)->parentType, 431);
    EXPECT_EQ(zInspectorRegistry::FindNode(431)->parentType, 432);
}

}   // namespace
