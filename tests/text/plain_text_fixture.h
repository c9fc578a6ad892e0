#pragma once
// A plain text viewer built from a stored design over a stored document, as the viewer builder
// builds it: a top viewer of the window holding one plain text viewer of the design's keys.

#include "text/plain_text_viewer.h"
#include "bookdesign/bd_item.h"
#include "documents/aggregate_element.h"
#include "items/holder.h"
#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "shell/command_dict.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/text/text_viewer_fixture.h"
#include "text/text_panorama.h"
#include "viewers/view_init.h"

#include <gtest/gtest.h>


inline constexpr uint16_t kTopViewer = 470;
inline constexpr uint16_t kISEDITABLE = 280, kHAS_VSCROLL = 275, kELEMENTID = 305, kMARGINLEFT = 277, kFONTFAMILY = 267;

// The top of a tree: the viewer of a document shown with a design, in a pane of the window.
class TopViewer : public TextTopViewer {
    OV_CLASS(TopViewer, TextTopViewer)

    TopViewer(cView& theWindow, const zBDLayout& theLayout, const zOID& theItem)
        : TextTopViewer(theWindow, theLayout, theItem, zOID(), kTopViewer)
    {
    }
    zVWPlainText* Text() const { return Viewer<zVWPlainText>(); }
};

inline const char* const kArticle =
    "The reading room opens at nine. Members may borrow up to three volumes at a time.\r"
    "\r"
    "Notes left in the margins are kept with the article, and every reply is shown beneath it.\r";

class PlainTextViewerTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        zBDItem::RegisterClass();
        zBDItem::RegisterAttributes();
        zCommandDict::CreateCommandDict();
        zViewInit::RegisterViewerClasses();
        zVWPlainText::RegisterClass();
        static bool theIsRegistered = false;
        if (!theIsRegistered)
            zInspectorRegistry::Register("TopViewer", kTopViewer, nullptr, zViewClassNode::WholeItem, 443, 1);
        theIsRegistered = true;
        myApplication = std::make_unique<cApplication>();
        myWindow = std::make_unique<cView>(nullptr, cRect(0, 0, 300, 200));
        myWindow->Show();
    }
    void TearDown() override
    {
        myTop.reset();
        myDesign.Unlock();
        myBody.reset();
        myWindow.reset();
        myApplication.reset();
        zCommandDict::DeleteCommandDict();
        DocumentTest::TearDown();
    }

    // A document whose root text element holds theText, and a design of one plain text viewer
    // with theKeys, both stored; the tree is built from the design read back from the store.
    TopViewer& Show(std::string_view theText, std::initializer_list<KV> theKeys)
    {
        myTop.reset();
        myDocument = NewDocument();
        myBody = std::make_unique<OpenBody>(myDocument);
        EXPECT_TRUE((*myBody)->LoadElements());
        auto* theElement = zElement::CreateIn<zTextElement>(*myBody->Get(), 1);
        (*myBody)->SetRootElement(theElement->GetElementID());
        SetContent(*theElement, theText);

        auto theDesign = std::make_unique<zBDItem>(zBookDesignID(myNextDesign++).GetzOID());
        auto theLayout = std::make_unique<zBDLayout>(1, 1);
        theLayout->AppendElement(Element(kTopViewer, 1));
        theLayout->AppendElement(Element(zVWPlainText::kViewerType, 2, theKeys));
        theDesign->AppendLayout(std::move(theLayout));
        const zOID theID = theDesign->GetzOID();
        auto* theItem = static_cast<zItem*>(zStorable::AddToStore(std::move(theDesign)));
        theItem->PostCreate();
        zHashTable::GetTable()->WriteBack(theID, kPrimaryIndex);
        myDesign.Lock(theID);
        myTop = std::make_unique<TopViewer>(*myWindow, *myDesign.GetPtrAs<zBDItem>()->GetFirstLayout(), myDocument);
        myTop->Build();
        return *myTop;
    }

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cView> myWindow;
    zOID myDocument;
    std::unique_ptr<OpenBody> myBody;
    zItemLocker myDesign;
    std::unique_ptr<TopViewer> myTop;
    uint16_t myNextDesign = 60;   // a design of its own for each tree a test shows
};

