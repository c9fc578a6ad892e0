#pragma once
// A document in a fresh store shown through a stored design: the top of the tree is an item-level
// collection in a window pane, under it one viewer of the type the test names, built through the
// inspector registry from the design read back from the store. The body stays open while the
// tree lives; Rebuild lets everything go, reopens the store and builds the tree again.

#include "bookdesign/bd_item.h"
#include "documents/aggregate_element.h"
#include "items/holder.h"
#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "resources/program_resources.h"
#include "shell/command_dict.h"
#include "text/plain_text_viewer.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "viewers/collection.h"
#include "viewers/view_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

class TextTopViewer : public zVWCollection {
    OV_CLASS(TextTopViewer, zVWCollection)

    static constexpr uint16_t kViewerType = 469;

    TextTopViewer(cView& theWindow, const zBDLayout& theLayout, const zOID& theItem, const zOID& theDesign = zOID(),
                  uint16_t theType = kViewerType)
        : zVWCollection(nullptr, nullptr, theLayout.GetFirstElement(), nullptr, theType), myWindow(&theWindow),
          myLayout(&theLayout), myHolder(theItem), myDesign(theDesign)
    {
    }
    void ConstructPane() override
    {
        SetPane(std::make_unique<cPane>(myWindow, this, PaneBox(0, 0, 300, 200)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
    void Build()
    {
        ConstructPane();
        uint16_t theIndex = 0;
        BuildSubviewers(GetElement()->GetLevel(), &theIndex);
        SetState(VW_BEING_BUILT_STATE, false);
    }
    bool IsItemViewer() const override { return true; }
    zVWView* GetItemViewer() override { return this; }
    zVWView* GetDesignItemViewer() override { return this; }
    const zItemHolder* GetPropertyContext() const override { return &myHolder; }
    const zBDLayout* GetLayout() const override { return myLayout; }
    // The design the named styles are looked up in.
    zBookDesignID GetBookDesignID() const override { return zBookDesignID(myDesign); }
    template <class T>
    T* Viewer() const
    {
        return dynamic_cast<T*>(GetSubviewerAt(0));
    }
    // Commands that came up the supervisor chain to the top, as they would reach the window.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        myCommands.push_back(theCommand);
        return zVWCollection::HandleCommand(theCommand, theArgument, theWord);
    }
    std::vector<uint16_t> myCommands;

private:
    cView* myWindow;
    const zBDLayout* myLayout;
    zItemHolder myHolder;
    zOID myDesign;
};

class TextViewerTest : public DocumentTest {
public:
    using BodySetUp = std::function<void(zDocumentSecondary&)>;

protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        zBDItem::RegisterClass();
        zBDItem::RegisterAttributes();
        zCommandDict::CreateCommandDict();
        zViewInit::RegisterViewerClasses();
        zTextInit::RegisterViewerClasses();
        // The link viewers of embedded links draw the program's icons.
        InstallProgramResources();
        static bool theIsRegistered = false;
        if (!theIsRegistered)
            zInspectorRegistry::Register("TextTopViewer", TextTopViewer::kViewerType, nullptr, zViewClassNode::WholeItem,
                                         443, 1);
        theIsRegistered = true;
        myApplication = std::make_unique<cApplication>();
        myWindow = std::make_unique<cView>(nullptr, cRect(0, 0, 300, 200));
        myWindow->Show();
    }
    void TearDown() override
    {
        LetGo();
        myWindow.reset();
        myApplication.reset();
        zCommandDict::DeleteCommandDict();
        DocumentTest::TearDown();
    }
    void LetGo()
    {
        myTop.reset();
        myDesign.Unlock();
        myBody.reset();
    }

    // A document whose body theSetUp fills (by default a root text element 1 holding theText),
    // committed, and a stored design of one viewer of theType with theKeys under the top viewer
    // (whose own element gets theTopKeys).
    TextTopViewer& Show(uint16_t theType, std::string_view theText, const std::vector<KV>& theKeys,
                        const BodySetUp& theSetUp = {}, const std::vector<KV>& theTopKeys = {})
    {
        return ShowWithStyles(theType, theText, theKeys, {}, theSetUp, theTopKeys);
    }
    // The same with named styles in the design: each number with its keys.
    TextTopViewer& ShowWithStyles(uint16_t theType, std::string_view theText, const std::vector<KV>& theKeys,
                                  const std::vector<std::pair<uint16_t, std::vector<KV>>>& theStyles,
                                  const BodySetUp& theSetUp = {}, const std::vector<KV>& theTopKeys = {})
    {
        myDocument = NewDocument();
        {
            OpenBody theBody(myDocument);
            EXPECT_TRUE(theBody->LoadElements());
            if (theSetUp) {
                theSetUp(*theBody.Get());
            } else {
                auto* theElement = zElement::CreateIn<zTextElement>(*theBody.Get(), 1);
                theBody->SetRootElement(theElement->GetElementID());
                SetContent(*theElement, theText);
            }
            Commit(myDocument);
        }
        auto theDesign = std::make_unique<zBDItem>(zBookDesignID(myNextDesign++).GetzOID());
        auto theLayout = std::make_unique<zBDLayout>(1, 1);
        theLayout->AppendElement(ElementOf(TextTopViewer::kViewerType, 1, theTopKeys));
        theLayout->AppendElement(ElementOf(theType, 2, theKeys));
        theDesign->AppendLayout(std::move(theLayout));
        for (const auto& [theNumber, theStyleKeys] : theStyles) {
            auto theStyle = std::make_unique<zBDStyle>(theNumber);
            for (const KV& theKey : theStyleKeys)
                AddAll(theStyle->GetElement(), {theKey});
            theDesign->AppendStyle(std::move(theStyle));
        }
        myDesignID = theDesign->GetzOID();
        auto* theItem = static_cast<zItem*>(zStorable::AddToStore(std::move(theDesign)));
        theItem->PostCreate();
        zHashTable::GetTable()->WriteBack(myDesignID, kPrimaryIndex);
        return Build();
    }

    TextTopViewer& Build()
    {
        myBody = std::make_unique<OpenBody>(myDocument);
        EXPECT_TRUE((*myBody)->LoadElements());
        myDesign.Lock(myDesignID);
        myTop = std::make_unique<TextTopViewer>(*myWindow, *myDesign.GetPtrAs<zBDItem>()->GetFirstLayout(), myDocument,
                                                myDesignID);
        myTop->Build();
        return *myTop;
    }

    // Saves the tree into the body, commits the document, lets everything go, reopens the store
    // and builds the tree again from what was stored.
    TextTopViewer& SaveAndRebuild()
    {
        mySaved = myTop->SaveToItem();
        myTop.reset();
        Commit(myDocument);
        myDesign.Unlock();
        myBody.reset();
        ReopenStore();
        zBDItem::RegisterClass();
        zBDItem::RegisterAttributes();
        return Build();
    }

    static std::unique_ptr<zBDElem> ElementOf(uint16_t theType, uint8_t theLevel, const std::vector<KV>& theKeys)
    {
        auto theElement = Element(theType, theLevel);
        for (const KV& theKey : theKeys)
            AddAll(*theElement, {theKey});
        return theElement;
    }

    zDocumentSecondary& Body() const { return *myBody->Get(); }

    static zPosition At(const zVWPlainText& theViewer, uint32_t theOffset)
    {
        zPosition thePosition;
        theViewer.OffsetToPosition(theOffset, thePosition, true);
        return thePosition;
    }
    // The selection's ends in order, a caret included.
    static std::pair<uint32_t, uint32_t> Ends(const zVWPlainText& theViewer)
    {
        zPosition theA, theB;
        theViewer.GetSelection(theA, theB);
        return std::minmax(theA.myOffset, theB.myOffset);
    }

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cView> myWindow;
    zOID myDocument;
    zOID myDesignID;
    uint16_t myNextDesign = 60;
    int mySaved = 0;   // what the last SaveAndRebuild's save answered
    std::unique_ptr<OpenBody> myBody;
    zItemLocker myDesign;
    std::unique_ptr<TextTopViewer> myTop;
};
