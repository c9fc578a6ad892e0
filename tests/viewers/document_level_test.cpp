// Which item viewer stands at the document's level: the top viewer, unless it is a channel
// changer, whose port viewer takes that place (and holds the selection as a top viewer does).
#include "viewers/item_viewer.h"

#include "bookdesign/bd_layout.h"
#include "itemviewers/channel_changer.h"
#include "tests/viewers/item_window_fixture.h"

#include <gtest/gtest.h>

namespace {

using DocumentLevelTest = ItemWindowTest;

TEST_F(DocumentLevelTest, TheTopViewerOrAChannelChangersPortIsAtTheDocumentsLevel)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Channels");
    zVWItem& plain = OpenWindow(item);
    EXPECT_TRUE(plain.IsDocumentLevel());
    DirectorOf(plain)->CloseAll(true, 0);
    myDriver->RunUntilIdle();

    zViewerWindow* window = nullptr;
    zInspectParameters record = OpenRecord(item, zViewerWindow::kItemWindowStyle, window);
    auto made = std::make_unique<zVWChannelChanger>(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr,
                                                    zVWChannelChanger::kViewerType, record);
    zVWChannelChanger& changer = *made;
    window->TakeViewer(std::move(made));
    zBDElemCursor elements(*record.myLayout);
    const zBDElem* child = elements.NthElement(1);
    ASSERT_NE(child, nullptr);
    zInspectParameters embedded;
    embedded.myItemzOID = item;
    zVWItem port(&changer, &changer, child, nullptr, zVWItem::kViewerType, embedded);
    zVWItem nested(&port, &port, child, nullptr, zVWItem::kViewerType, embedded);

    const struct {
        const char* myName;
        const zVWItem& myViewer;
        bool myIsDocumentLevel;
        int16_t mySelectionCount;   // -1: holds no selection
    } cases[] = {{"changer", changer, false, 1}, {"port", port, true, 0}, {"inside the port", nested, false, -1}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.myName);
        EXPECT_EQ(entry.myViewer.IsDocumentLevel(), entry.myIsDocumentLevel);
        EXPECT_EQ(entry.myViewer.GetSelectionCount(), entry.mySelectionCount);
    }
    // The changer keeps its window at its own close command.
    EXPECT_EQ(changer.HandleCommand(zVWItem::kCmdClose, nullptr, 1), 1);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(item), DirectorOf(changer));
}

}   // namespace
