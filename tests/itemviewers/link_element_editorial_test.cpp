// The link of a document in editorial mode, as the editor works with it in the program: editorial
// mode puts a Styles submenu on the Text menu, a click on the link fills it with the named styles
// of links, a style chosen there is the link element's style once the document is saved, and
// leaving editorial mode takes the submenu and its styles away.

#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/named_styles_table.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "itemviewers/link_element_viewer.h"
#include "shell/command_dict.h"
#include "store/object_cache.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/shell/shell_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/item_viewer.h"
#include "viewers/link_pane.h"
#include "viewers/viewer_window.h"

#include <string>

namespace {

constexpr uint16_t kNAMEVAL = 382, kTITLE = 294, kVALUE = 492, kREFSTYLE = 815, kRECTANGLE = 291, kELEMENTID = 305,
                   kISEDITABLE = 280, kFONTSIZE = 272;
constexpr uint16_t kItemViewer = 407, kToggle = 8536, kWorkOffLine = 9348;
constexpr int32_t kStylesDesign = 310, kDocumentDesign = 311;
constexpr uint16_t kHeadline = 300, kHeadlineCommand = 4875, kCaption = 301, kCaptionCommand = 4876;

class LinkEditorialTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        zEditInit::SetEditorialModeFlag(0);
    }

    // The named styles of links, "Headline" and "Caption", and a document whose design shows its
    // body's root link, editable; the design holds the Headline style only.
    zOID StoreDocument()
    {
        StoreDesign(kStylesDesign, Layout(1, 1, {
            {kNAMEVAL, 1, {{kTITLE, std::string("Headline")}, {kVALUE, std::string("300")},
                           {kREFSTYLE, uint32_t(zVWLinkDocElem::kViewerType)}}},
            {kNAMEVAL, 1, {{kTITLE, std::string("Caption")}, {kVALUE, std::string("301")},
                           {kREFSTYLE, uint32_t(zVWLinkDocElem::kViewerType)}}},
        }));
        {
            zFolder::CreateWithzOID(zItem::Secondary::Without, zNamedStylesTable::kSourcezOID);
            zItemLocker theFolder(zNamedStylesTable::kSourcezOID);
            theFolder.GetPtrAs<zFolder>()->AddChild(zBookDesignID(kStylesDesign).GetzOID(), zOID());
        }
        auto theLayout = Layout(1, 1, {
            {kItemViewer, 1, {{kRECTANGLE, cRect(0, 0, 300, 200)}}},
            {zVWLinkDocElem::kViewerType, 2, {{kRECTANGLE, cRect(10, 10, 200, 40)}, {kELEMENTID, 5u}, {kISEDITABLE, 1u}}},
        });
        zBDItem& theDesign = StoreDesign(kDocumentDesign, std::move(theLayout));
        theDesign.AppendStyle(Style(kHeadline, {{kFONTSIZE, 18u}}));
        zHashTable::GetTable()->WriteBack(theDesign.GetzOID(), kPrimaryIndex);

        const zOID theDocument = zDocument::CreateNew(true, zDocument::kItemType, 4101);
        zItemLocker theLocker(theDocument);
        auto* theItem = theLocker.GetPtrAs<zDocument>();
        const bool theIsMarked = theItem->SetBusy();
        theItem->SetTitle("Links");
        theItem->SetDesignID(kDocumentDesign);
        zDocumentSecondary* theBody = theItem->OpenSecondary();
        EXPECT_TRUE(theBody && theBody->LoadElements());
        auto* theLink = zElement::CreateIn<zLinkElement>(*theBody, 5);
        theLink->SetLinkText("Weather");
        theBody->SetRootElement(theLink->GetElementID());
        theItem->Commit(zOID());
        theItem->CloseSecondary();
        if (theIsMarked)
            theItem->ClearBusy();
        return theDocument;
    }
    static zBDItem& StoreDesign(int32_t theNumber, std::unique_ptr<zBDLayout> theLayout)
    {
        auto theDesign = std::make_unique<zBDItem>(zBookDesignID(theNumber).GetzOID());
        theDesign->AppendLayout(std::move(theLayout));
        auto* theItem = static_cast<zBDItem*>(zStorable::AddToStore(std::move(theDesign)));
        theItem->PostCreate();
        zHashTable::GetTable()->WriteBack(theItem->GetzOID(), kPrimaryIndex);
        return *theItem;
    }

    zVWLinkDocElem* LinkViewerOf(const zOID& theDocument)
    {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theDocument);
        auto* theTop = theDirector ? dynamic_cast<zVWItem*>(theDirector->GetViewer(0)) : nullptr;
        if (!theTop || !theTop->IsState(zVWView::VW_LAID_OUT_STATE))
            return nullptr;
        zVWLinkDocElem* theFound = nullptr;
        theTop->ForEachViewer([&](zVWView& theViewer) {
            theFound = dynamic_cast<zVWLinkDocElem*>(&theViewer);
            return theFound ? 1 : 0;
        });
        return theFound;
    }
    void SelectLink(const zOID& theDocument)
    {
        cUiDriver::Click(*LinkViewerOf(theDocument)->GetLinkPane(), cPoint(20, 10), 0);
        myDriver->RunUntilIdle();
        ASSERT_TRUE(LinkViewerOf(theDocument)->IsState(zVWView::VW_SELECTED_STATE));
    }
    cMenu* Styles()
    {
        cMenu* theText = MenuBar().FindSubMenu("Text");
        return theText ? theText->FindSubMenu("Styles") : nullptr;
    }
    void ToggleEditorialMode()
    {
        if (!myApp->IsEditorialMode())
            myDriver->AnswerNextDialog([](cDialogBox& theDialog) { cUiDriver::PressButton(theDialog, kWorkOffLine); });
        ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Options"), kToggle));
        ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
        myDriver->RunUntilIdle();
    }
    uint16_t StoredStyle(const zOID& theDocument)
    {
        zItemLocker theBody(theDocument, 1);
        auto* theSecondary = theBody.GetPtrAs<zDocumentSecondary>();
        auto* theLink = theSecondary ? dynamic_cast<zLinkElement*>(theSecondary->FindElement(5)) : nullptr;
        return theLink ? theLink->GetAuxWord() : 0xFFFF;
    }
};

}   // namespace

TEST_F(LinkEditorialTest, TheStylesMenuOffersTheLinksNamedStylesInEditorialModeAndTheChosenOneIsSaved)
{
    Start("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
    const zOID theDocument = StoreDocument();
    EXPECT_EQ(Styles(), nullptr) << "no Styles submenu outside editorial mode";
    {
        zItemLocker theLocker(theDocument);
        theLocker.GetPtrAs<zItem>()->Open(-1, -1, 0, 1);
    }
    ASSERT_TRUE(myDriver->RunUntil([&] { return LinkViewerOf(theDocument) != nullptr; }));
    myDriver->RunUntilIdle();

    // In editorial mode a click on the link puts its named styles into the Text menu's Styles
    // submenu; those of the document's design are enabled.
    ToggleEditorialMode();
    ASSERT_NE(Styles(), nullptr);
    SelectLink(theDocument);
    EXPECT_TRUE(Styles()->HasItem(kHeadlineCommand));
    EXPECT_TRUE(Styles()->HasItem(kCaptionCommand));
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *MenuBar().FindSubMenu("Text"));
    cUiDriver::OpenSubMenu(*Styles());
    EXPECT_TRUE(Styles()->IsItemEnabled(kHeadlineCommand));
    EXPECT_FALSE(Styles()->IsItemEnabled(kCaptionCommand)) << "the document's design has no Caption style";
    cUiDriver::CloseMenus();
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Text"), kHeadlineCommand));
    myDriver->RunUntilIdle();
    EXPECT_TRUE(LinkViewerOf(theDocument)->IsChanged());

    // Leaving with the link selected takes the submenu and the styles' commands away; back in
    // editorial mode, the next click on the link fills the submenu again.
    ToggleEditorialMode();
    EXPECT_EQ(Styles(), nullptr);
    EXPECT_EQ(zCommandDict::Get()->Find(zCommandKey(kHeadlineCommand, zVWLinkDocElem::kViewerType)), nullptr);
    ToggleEditorialMode();
    SelectLink(theDocument);
    ASSERT_NE(Styles(), nullptr);
    EXPECT_TRUE(Styles()->HasItem(kHeadlineCommand));

    // Closed with its changes kept, the document's link has the style in the store.
    myRecorder->AnswerNextBox(zVWItem::kYesButton);
    zInspectorDirector::FindForItem(theDocument)->GetViewerWindow()->SendSysCommand(SC_CLOSE);
    ASSERT_TRUE(myDriver->RunUntil([&] { return zInspectorDirector::FindForItem(theDocument) == nullptr; }));
    EXPECT_EQ(StoredStyle(theDocument), kHeadline);
}
