// The flow viewer shows a document body's flow with viewers made from its elements, and the
// galley under it scrolls them: which viewers a flow gets, what a body without a root is given and
// whether what was typed there is shown again after the store, and the scroll frame's extent,
// steps and scrolling to a subviewer.

#include "itemviewers/flow_viewer.h"

#include "documents/link_element.h"
#include "documents/text_element.h"
#include "tests/text/text_viewer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kELEMENTID = 305, kELEMENTNAME = 345, kHAS_VSCROLL = 275, kISEDITABLE = 280, kLAYOUTRULE = 282;

using FlowViewerTest = TextViewerTest;

// A body as a save leaves it: root aggregate 5 holding text 1 "first", link 2 and text 3 "third".
void AggregateRoot(zDocumentSecondary& theBody)
{
    DocumentTest::SetContent(*zElement::CreateIn<zTextElement>(theBody, 1), "first");
    zElement::CreateIn<zLinkElement>(theBody, 2)->SetLinkText("a link");
    DocumentTest::SetContent(*zElement::CreateIn<zTextElement>(theBody, 3), "third");
    auto* root = zElement::CreateIn<zAggregateElement>(theBody, 5);
    for (uint16_t child : {1, 2, 3})
        root->AddChild(child);
    theBody.SetRootElement(5);
}

// Each subviewer's class, and the characters of the text viewers.
std::vector<std::string> Shown(const zVWCollection& theFlow)
{
    std::vector<std::string> shown;
    for (int32_t i = 0; i < theFlow.GetSubviewerCount(); ++i) {
        const zVWView* viewer = theFlow.GetSubviewerAt(i);
        std::string entry = viewer->GetClass()->GetName();
        if (auto* text = dynamic_cast<const zVWPlainText*>(viewer)) {
            std::string characters(text->GetCharacters());
            if (!characters.empty() && characters.back() == '\r')
                characters.pop_back();   // the end of the last paragraph
            entry += " " + characters;
        }
        shown.push_back(entry);
    }
    return shown;
}

TEST_F(FlowViewerTest, AFlowShowsItsElementsWithTheViewersTheyAskFor)
{
    struct Case {
        const char* myName;
        std::vector<KV> myKeys;
        BodySetUp mySetUp;
        std::vector<std::string> myShown;
    };
    const Case cases[] = {
        {"a text root: one plain text", {}, {}, {"zVWPlainText body text"}},
        {"a saved aggregate root: each child", {}, AggregateRoot,
         {"zVWPlainText first", "zVWLinkDocElem", "zVWPlainText third"}},
        {"ELEMENTID names one text", {{kELEMENTID, 3u}}, AggregateRoot, {"zVWPlainText third"}},
        {"ELEMENTNAME alone is ignored", {{kELEMENTNAME, std::string("side bar")}}, AggregateRoot,
         {"zVWPlainText first", "zVWLinkDocElem", "zVWPlainText third"}},
        {"ELEMENTNAME with ELEMENTID names the flow", {{kELEMENTID, 3u}, {kELEMENTNAME, std::string("body")}},
         AggregateRoot, {"zVWPlainText first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        TextTopViewer& top = Show(zVWFlow::kViewerType, "body text", c.myKeys, c.mySetUp);
        top.Update();
        auto* flow = top.Viewer<zVWFlow>();
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(Shown(*flow), c.myShown);
        LetGo();
    }
}

TEST_F(FlowViewerTest, ABodyWithoutARootGetsOneEmptyTextThatKeepsWhatIsTypedAfterTheStore)
{
    const std::vector<KV> editable{{kISEDITABLE, 1u}};
    TextTopViewer& top = Show(zVWFlow::kViewerType, "", editable, [](zDocumentSecondary&) {}, editable);
    top.Update();
    auto* flow = top.Viewer<zVWFlow>();
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(Shown(*flow), std::vector<std::string>{"zVWPlainText "});
    const zElement* root = Body().FindElement(Body().GetRootElement());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetClassID(), zAggregateElement::kClassID);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(Body().FindElement(root->GetChild(0))->GetClassID(), zTextElement::kClassID);

    auto* text = dynamic_cast<zVWPlainText*>(flow->GetSubviewerAt(0));
    ASSERT_TRUE(text && text->IsEditable());
    for (char c : std::string("typed"))
        text->HandleChar(uint8_t(c), 1, 0);
    text->SetChanged(true);
    // Reopened, the flow finds the aggregate the save left at the root and shows its text.
    TextTopViewer& rebuilt = SaveAndRebuild();
    rebuilt.Update();
    auto* again = rebuilt.Viewer<zVWFlow>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Shown(*again), std::vector<std::string>{"zVWPlainText typed"});
}

TEST_F(FlowViewerTest, AScrollingFlowStacksItsTextsInAPanoramaAndScrollsToEach)
{
    auto* flow = Show(zVWFlow::kViewerType, "", {{kHAS_VSCROLL, 1u}, {kLAYOUTRULE, 732u}}, AggregateRoot).Viewer<zVWFlow>();
    ASSERT_NE(flow, nullptr);
    cPanorama* panorama = flow->GetPanorama();
    ASSERT_NE(panorama, nullptr);
    flow->Update();
    ASSERT_EQ(flow->GetSubviewerCount(), 3);

    // One under the other from the top, and the extent leaves room after the last.
    int32_t bottom = 0;
    for (int32_t i = 0; i < flow->GetSubviewerCount(); ++i) {
        const cRect rect = flow->GetSubviewerAt(i)->GetOuterPaneVirtual()->GetFrameRect();
        EXPECT_EQ(rect.GetTop(), bottom) << i;
        bottom = rect.GetBottom();
    }
    EXPECT_EQ(panorama->GetExtent().GetHeight(), bottom + zVWGalley::kExtentSlack);
    EXPECT_EQ(panorama->GetScrollUnit(SB_VERT), 16);
    EXPECT_EQ(panorama->GetPageStep(SB_VERT), flow->GetBounds().GetHeight() / 16);

    // Scrolled to the last, one unit of what is above it stays in sight; scrolled back to the
    // first, the view is at the top and the last is out of it.
    zVWView& last = *flow->GetSubviewerAt(2);
    const int32_t lastTop = last.GetOuterPaneVirtual()->GetFrameRect().GetTop();
    flow->ScrollToSubviewer(last);
    EXPECT_EQ(panorama->GetScrollPosition(SB_VERT), std::min(lastTop / 16, panorama->GetScrollRange(SB_VERT)) - 1);
    EXPECT_TRUE(flow->IsSubviewerInView(last));
    EXPECT_TRUE(flow->IsSubviewerInView(*flow->GetSubviewerAt(1)));
    flow->ScrollToSubviewer(*flow->GetSubviewerAt(0));
    EXPECT_EQ(panorama->GetScrollPosition(SB_VERT), 0);
    EXPECT_TRUE(flow->IsSubviewerInView(*flow->GetSubviewerAt(0)));
    EXPECT_FALSE(flow->IsSubviewerInView(last));

    // A layout while scrolled keeps every subviewer where it stands in the document.
    flow->ScrollToSubviewer(last);
    flow->Update();
    EXPECT_EQ(last.GetOuterPaneVirtual()->GetFrameRect().GetTop(),
              lastTop - panorama->GetScrollPosition(SB_VERT) * 16);
}

}   // namespace
