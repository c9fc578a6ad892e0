#pragma once
// Viewers over designs read back from the store, shown in a window: the fixture of the pane tests.
// A top viewer whose pane is a 300 x 200 pane of a shown window, one leaf below it, the program's
// resources and the viewer layer started.

#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "platform/ui/view.h"
#include "resources/program_resources.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/viewers/viewer_fixture.h"

#include <memory>

class PaneViewerTest : public ViewerTreeTest {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    void SetUp() override
    {
        ViewerTreeTest::SetUp();
        myApplication = std::make_unique<cApplication>();
        myDriver = std::make_unique<cUiDriver>(*myApplication);
        myWindow = new cView(nullptr, cRect(0, 0, 300, 200));
        myApplication->SetMainWindow(myWindow);
        myWindow->Show();
        myInit.Start();
    }
    void TearDown() override
    {
        myTop.reset();
        myInit.Stop();
        myDriver.reset();
        myApplication.reset();
        ViewerTreeTest::TearDown();
    }
    // The top viewer's pane fills the window; theKVs are the leaf's, theTopKVs the top's; the top
    // shows theItem.
    zVWView& ShowLeaf(std::initializer_list<KV> theKVs, std::initializer_list<KV> theTopKVs = {},
                      uint16_t theLeafType = kTestLeaf, const zOID& theItem = zOID())
    {
        myTop.reset();
        myShownDesign.Unlock();
        TestItemViewer& top =
            Show(Design(80 + myShown++, Layout(1, 1, {{kTestItemViewer, 1, theTopKVs}, {theLeafType, 2, theKVs}})), theItem);
        cPaneGeometry geometry;
        geometry.myWidth = 300;
        geometry.myHeight = 200;
        geometry.myUnit = cPaneGeometry::Pixels;
        auto pane = std::make_unique<cPane>(myWindow, &top, geometry);
        pane->SetBackground(RGB(255, 255, 255));
        top.SetPane(std::move(pane));
        top.Build();
        return *top.GetSubviewerAt(0);
    }
    cPane& TopPane() { return *myTop->GetOwnPane(); }

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cUiDriver> myDriver;
    cView* myWindow = nullptr;   // the application owns it
    zViewInit myInit{nullptr};
    int32_t myShown = 0;
};
