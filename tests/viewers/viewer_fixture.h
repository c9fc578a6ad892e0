#pragma once
// Viewers for tests: a top item viewer over a layout of a stored design, a leaf and a collection
// that count their updates, and a leaf whose pane cannot be built; registered under test types
// outside the program's range. ViewerTreeTest stores designs and reads them back through the store.

#include "bookdesign/bd_item.h"
#include "items/holder.h"
#include "items/item_locker.h"
#include "shell/command_dict.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/fixtures/client/model_services_scope.h"
#include "viewers/collection.h"
#include "viewers/view_init.h"
#include "viewers/viewer_factory.h"

#include <gtest/gtest.h>

#include <memory>

inline constexpr uint16_t kTestItemViewer = 470, kTestLeaf = 471, kTestGalley = 472, kTestFailingLeaf = 473,
                          kTestEmbedded = 474;
inline constexpr uint16_t kSTYLE = 297, kISVISIBLE = 357, kISEDITABLE = 280, kWIDTH = 295, kFONTSIZE = 272,
                          kTITLE = 294, kXPOS = 299, kFORGROUNDCOLOR = 311, kJUSTIFICATION = 281,
                          kRECTANGLE = 291, kZOIDPROP = 352, kELEMENTID = 305, kBORDERWIDTH = 263, kNAME = 284;

class TestLeaf : public zVWView {
    OV_CLASS(TestLeaf, zVWView)
    using zVWView::zVWView;
    void ConstructPane() override { SetState(VW_PANE_CONSTRUCTED_STATE, true); }
    void Update() override
    {
        zVWView::Update();
        ++myUpdates;
    }
    int myUpdates = 0;
};

class TestGalley : public zVWCollection {
    OV_CLASS(TestGalley, zVWCollection)
    using zVWCollection::zVWCollection;
    void ConstructPane() override { SetState(VW_PANE_CONSTRUCTED_STATE, true); }
};

class FailingLeaf : public zVWView {
    OV_CLASS(FailingLeaf, zVWView)
    using zVWView::zVWView;
    static constexpr uint16_t kCode = 13402;
    void ConstructPane() override { throw xKesGeneral(kCode); }
};

// The top of a tree: the viewer of an item shown with a design, over the design's first layout.
class TestItemViewer : public zVWCollection {
    OV_CLASS(TestItemViewer, zVWCollection)

    TestItemViewer(const zBDLayout& theLayout, zBookDesignID theDesign, const zOID& theItem,
                   zBookDesignID theSecondDesign = zBookDesignID())
        : zVWCollection(nullptr, nullptr, theLayout.GetFirstElement(), nullptr, kTestItemViewer),
          myLayout(&theLayout), myDesign(theDesign), mySecondDesign(theSecondDesign), myHolder(theItem),
          myDesignLocker(theDesign.GetzOID()), mySecondLocker(theSecondDesign.GetzOID())
    {
        if (const zBDKeyValue* style = theLayout.GetFirstElement()->FindKeyValue(zBDKey(kSTYLE)))
            myOwnStyle = style->GetValue().Get().GetUShort();
    }

    // Builds the tree from the layout; answers the running index at the end.
    uint16_t Build()
    {
        ConstructPane();
        uint16_t index = 0;
        BuildSubviewers(GetElement()->GetLevel(), &index);
        SetState(VW_BEING_BUILT_STATE, false);
        return index;
    }
    // Lays every viewer out, as the item viewer's update does.
    void LayOut()
    {
        ForEachViewer([](zVWView& theViewer) {
            theViewer.SetState(VW_LAID_OUT_STATE, true);
            return 0;
        });
    }

    void ConstructPane() override { SetState(VW_PANE_CONSTRUCTED_STATE, true); }
    bool IsItemViewer() const override { return true; }
    zVWView* GetDesignItemViewer() override { return this; }
    zVWView* GetItemViewer() override { return this; }
    uint16_t GetSectionMode() const override { return 1; }
    zBookDesignID GetBookDesignID() const override { return myDesign; }
    zBookDesignID GetSecondDesignID() const override { return mySecondDesign; }
    const zItemHolder* GetPropertyContext() const override { return &myHolder; }
    const zBDLayout* GetLayout() const override { return myLayout; }
    std::unique_ptr<cObject> NewItemCommandTarget() override;
    std::unique_ptr<zOID> GetLinkzOID(const zBDElem& theElement) override { return theElement.GetzOID(zBDKey(kZOIDPROP)); }

    int myOwnStyle = 0;

private:
    const zBDLayout* myLayout;
    zBookDesignID myDesign;
    zBookDesignID mySecondDesign;
    zItemHolder myHolder;
    zItemLocker myDesignLocker;
    zItemLocker mySecondLocker;
};

// A kind-3 factory that fails as a linked item that cannot be shown does.
std::unique_ptr<zVWView> FailingEmbeddedFactory(zVWCollection*, cBureaucrat*, const zBDElem*, uint16_t*, uint16_t,
                                                zInspectParameters*);

// Registers the program's viewer classes and the test classes, once per run. Parent links are
// resolved on the registry's first lookup, so every test class must be registered before any
// viewer is built in the run: a test file names its own classes with a static
// TestViewerRegistration, and the first RegisterTestViewers registers them all.
void RegisterTestViewers();
struct TestViewerRegistration {
    explicit TestViewerRegistration(void (*theRegister)());
};

class ViewerTreeTest : public DesignStoreTest {
protected:
    void SetUp() override
    {
        DesignStoreTest::SetUp();
        zCommandDict::CreateCommandDict();
        zItem::RegisterAttributes();
        RegisterTestViewers();
    }
    void TearDown() override
    {
        myTop.reset();
        myShownDesign.Unlock();
        zCommandDict::DeleteCommandDict();
        DesignStoreTest::TearDown();
    }

    // Stores theDesign (as design theNumber), reopens the store and shows theItem with its first
    // layout, read back from the store.
    TestItemViewer& Show(std::unique_ptr<zBDItem> theDesign, const zOID& theItem = zOID(),
                         zBookDesignID theSecond = zBookDesignID());
    // A new design numbered theNumber with theLayout as its only layout.
    static std::unique_ptr<zBDItem> Design(int32_t theNumber, std::unique_ptr<zBDLayout> theLayout);
    // A plain item with a title, stored.
    zOID StoreItem(std::string_view theTitle);

    // An item opened on the desktop opens in a window, as in the program.
    ModelServicesScope myServices;
    std::unique_ptr<TestItemViewer> myTop;
    zItemLocker myShownDesign;
};
