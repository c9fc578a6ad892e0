// The panes viewers draw in: the value and name fields with their design colours, fonts and key
// rules, the push button that hands the focus back, and the bitmap pane.
#include "viewers/bitmap_pane.h"
#include "viewers/doc_pane.h"
#include "viewers/windless_pane.h"
#include "viewers/name_pane.h"
#include "viewers/value_pane.h"
#include "viewers/viewer_push_button.h"

#include "bookdesign/consistency.h"
#include "itemviewers/color_table.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/viewers/pane_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kVALUELIMITPROP = 366, kVALUEBACKGROUNDCOLOR = 318, kVALUECOLOR = 316, kNAMECOLOR = 315,
                   kBACKGROUNDCOLOR = 312, kTEXTVALUESTYLE = 314, kTITLEFONTSIZE = 320;

// A leaf that records the keys and commands that reach it.
class KeyLeaf : public TestLeaf {
    OV_CLASS(KeyLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    // Answers 1 without calling the base class, so a key is recorded and goes no further.
    int HandleKey(uint16_t theKey, uint16_t, uint16_t) override
    {
        myKeys.push_back(theKey);
        return 1;
    }
    // Unlike a key, a command is recorded and then still handled by the base class, so the leaf
    // behaves as a normal viewer would.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        myCommands.push_back(theCommand);
        return TestLeaf::HandleCommand(theCommand, theArgument, theWord);
    }
    std::vector<uint16_t> myKeys;
    std::vector<uint16_t> myCommands;
};

// The bitmap viewer as far as its pane knows it: a viewer of that class.
class zVWBitmap : public TestLeaf {
    OV_CLASS(zVWBitmap, TestLeaf)
    using TestLeaf::TestLeaf;
};

constexpr uint16_t kKeyLeaf = 484, kBitmapLeaf = 485;
const TestViewerRegistration theLeaves([] {
    zInspectorRegistry::Register("KeyLeaf", kKeyLeaf, &CreateViewer<KeyLeaf>, zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("zVWBitmap", kBitmapLeaf, &CreateViewer<zVWBitmap>, zViewClassNode::OneElement, 442, 0);
});

std::vector<std::string> theFailedChecks;
// Stands in for the program's assertion handler: it keeps the text of the failed expression and
// answers 0, so a test can compare which checks failed.
int RecordCheck(const char* theExpression, const char*, int)
{
    theFailedChecks.emplace_back(theExpression);
    return 0;
}

class ViewerPaneTest : public PaneViewerTest {
protected:
    void SetUp() override
    {
        PaneViewerTest::SetUp();
        // The list is shared by all tests in this file, so it is emptied before the recorder goes
        // in; otherwise a failure from an earlier test would show up in the next one.
        theFailedChecks.clear();
        myPreviousHandler = SetAssertionHandler(&RecordCheck);
    }
    void TearDown() override
    {
        SetAssertionHandler(myPreviousHandler);
        PaneViewerTest::TearDown();
    }
    KeyLeaf& ShowKeyLeaf(std::initializer_list<KV> theKVs, std::initializer_list<KV> theTopKVs = {})
    {
        // The cast holds because kKeyLeaf is registered with the factory that creates a KeyLeaf.
        return static_cast<KeyLeaf&>(ShowLeaf(theKVs, theTopKVs, kKeyLeaf));
    }
    static uint32_t Color(uint8_t theIndex) { return zViewInit::GetColorTable()->GetColor(theIndex); }
    // The window system gives the focus from its own loop.
    bool Focus(cView& theView)
    {
        // Setting the focus isn't enough by itself, so the message loop runs until the view
        // reports it. Callers assert the answer, since keys sent without the focus would prove
        // nothing.
        theView.SetFocus();
        return myDriver->RunUntil([&] { return theView.HasFocus(); });
    }

    zAssertionHandler myPreviousHandler = nullptr;
};

}   // namespace

TEST_F(ViewerPaneTest, TextPanesTakeTheirColoursLimitAndFontFromTheDesign)
{
    // The first list belongs to the leaf and the second to the top, from which the leaf inherits.
    // A property of the leaf's own wins: the value's background is colour 5, although the top
    // gives 3.
    zVWView& leaf = ShowKeyLeaf({{kVALUEBACKGROUNDCOLOR, 5u}, {kVALUELIMITPROP, 5u}, {kNAMECOLOR, 9u}, {kISEDITABLE, 1u}},
                                {{kBACKGROUNDCOLOR, 3u}, {kFORGROUNDCOLOR, 4u}, {kTITLEFONTSIZE, 20u}});
    auto* value = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, leaf);
    EXPECT_TRUE(value->GetLook().myHasBackground);
    EXPECT_EQ(value->GetLook().myBackground, Color(5)) << "VALUEBACKGROUNDCOLOR of its own";
    EXPECT_TRUE(value->GetLook().myHasText);
    EXPECT_EQ(value->GetLook().myText, Color(4)) << "no VALUECOLOR: the inherited FORGROUNDCOLOR";
    EXPECT_EQ(value->GetTextLimit(), 5u);
    EXPECT_FALSE(value->IsReadOnly());
    value->SetText("longer than five");
    // VALUELIMIT is 5, and the limit holds for text set by the program as well as for typing: only
    // the first five characters of "longer than five" remain.
    EXPECT_EQ(value->GetText(), "longe");

    auto* name = new zNamePane(&TopPane(), cRect(10, 40, 150, 60), 2, leaf);
    EXPECT_EQ(name->GetLook().myBackground, Color(3)) << "no NAMEBACKGROUNDCOLOR: the inherited BACKGROUNDCOLOR";
    EXPECT_EQ(name->GetLook().myText, Color(9));
    EXPECT_TRUE(name->IsReadOnly()) << "even in an editable viewer";
    EXPECT_EQ(leaf.GetFont(0, 0, 12, zVWView::kTITLEFONTFAMILY).GetSize(), 20) << "the name's font is the title font";

    // A leaf with no properties on itself or on the top shows the defaults: no background, a text
    // limit of 16383 and read only.
    zVWView& plain = ShowKeyLeaf({});
    auto* fixed = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, plain);
    EXPECT_FALSE(fixed->GetLook().myHasBackground);
    EXPECT_EQ(fixed->GetLook().myBackground, 0x01000008u) << "palette index 8 until the design says otherwise";
    EXPECT_EQ(fixed->GetTextLimit(), 16383u);
    EXPECT_TRUE(fixed->IsReadOnly()) << "the viewer is not editable";
}

TEST_F(ViewerPaneTest, AValueFieldTakesKeysOnlyInAnEditableViewerAndEscChangesNothing)
{
    struct Case {
        const char* myName;
        bool myIsEditable;
        uint16_t myKey;
        bool myChanges;
        const char* myText;
    };
    // The key is a key code rather than a character, so 'A' without Shift types "a". Only the
    // middle case changes anything: the first fails for want of ISEDITABLE, and Esc leaves an
    // editable viewer unmarked.
    const Case cases[] = {
        {"a letter in a viewer that is not editable", false, 'A', false, ""},
        {"a letter in an editable viewer", true, 'A', true, "a"},
        {"Esc in an editable viewer", true, VK_ESCAPE, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        // Each case shows a fresh leaf, so a change mark from the case before can't carry over.
        KeyLeaf& leaf = ShowKeyLeaf({{kISEDITABLE, c.myIsEditable ? 1u : 0u}});
        auto* value = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, leaf);
        ASSERT_TRUE(Focus(*value));
        cUiDriver::SendKey(*value, c.myKey);
        EXPECT_EQ(leaf.IsState(zVWView::VW_CHANGED_STATE), c.myChanges);
        EXPECT_EQ(value->GetText(), c.myText);
    }
}

TEST_F(ViewerPaneTest, EnterInAValueFieldReachesTheViewerOnlyWhenTheStyleAsks)
{
    // Only the bit 0x1000 of the text style differs between the two rounds. With it the viewer
    // receives Enter; without it the field keeps the key to itself.
    for (uint32_t style : {0u, 0x1000u}) {
        SCOPED_TRACE(style);
        KeyLeaf& leaf = ShowKeyLeaf({{kISEDITABLE, 1u}, {kTEXTVALUESTYLE, style}});
        auto* value = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, leaf);
        ASSERT_TRUE(Focus(*value));
        cUiDriver::SendKey(*value, VK_RETURN);
        EXPECT_EQ(leaf.myKeys, style ? std::vector<uint16_t>{VK_RETURN} : std::vector<uint16_t>{});
        // The mark doesn't depend on the style: the viewer counts as changed in both rounds, even
        // where HandleKey never sees the key.
        EXPECT_TRUE(leaf.IsState(zVWView::VW_CHANGED_STATE)) << "Enter is an edit key";
    }
}

TEST_F(ViewerPaneTest, ClicksOnTextPanesSelectTheViewerOnceItIsLaidOut)
{
    KeyLeaf& leaf = ShowKeyLeaf({});
    auto* name = new zNamePane(&TopPane(), cRect(10, 10, 150, 30), 2, leaf);
    cUiDriver::Click(*name);
    EXPECT_FALSE(leaf.IsSelected()) << "not laid out yet";
    // Sets the laid-out state on the whole tree. The same click was ignored before this call and
    // selects the viewer after it.
    myTop->LayOut();
    cUiDriver::Click(*name);
    EXPECT_TRUE(leaf.IsSelected());
    EXPECT_FALSE(name->IsFocusStop()) << "a name never takes the focus";
    cUiDriver::SendKey(*name, 'A');
    EXPECT_EQ(name->GetText(), "");
}

TEST_F(ViewerPaneTest, AnEditMarksAnEditableViewerChanged)
{
    KeyLeaf& leaf = ShowKeyLeaf({{kISEDITABLE, 1u}});
    auto* value = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, leaf);
    // The notice is given directly, with no key typed, so the change mark can come only from the
    // way the pane handles it.
    value->Notify(12);
    EXPECT_TRUE(leaf.IsState(zVWView::VW_CHANGED_STATE));
    EXPECT_EQ(leaf.myCommands, std::vector<uint16_t>{12}) << "the notice goes on to the viewer";
}

TEST_F(ViewerPaneTest, APushButtonGivesItsCommandAndHandsTheFocusBack)
{
    KeyLeaf& leaf = ShowKeyLeaf({{kISEDITABLE, 1u}});
    auto* field = new zValuePane(&TopPane(), cRect(10, 10, 150, 30), 1, leaf);
    auto* button = new zPushButton(&TopPane(), cRect(10, 50, 90, 74), "Go", 31001);
    // The button's command goes to its owner, which is how 31001 ends up in the leaf's list.
    button->SetOwner(&leaf);
    // The order matters: the button remembers whoever had the focus before it. The field must hold
    // the focus first, or there would be nothing to hand back after the click.
    ASSERT_TRUE(Focus(*field));
    ASSERT_TRUE(Focus(*button));
    EXPECT_EQ(button->GetSavedFocus(), field->GetHandle());
    cUiDriver::Click(*button);
    EXPECT_EQ(leaf.myCommands, std::vector<uint16_t>{31001});
    EXPECT_TRUE(field->HasFocus()) << "the focus went back to the field";
    // The saved handle is used once and then cleared, so a later click can't send the focus to a
    // field that may no longer exist.
    EXPECT_EQ(button->GetSavedFocus(), 0);
}

TEST_F(ViewerPaneTest, ABitmapPaneDrawsItsBitmapAtItsPositionAndNeverTakesTheFocus)
{
    zVWView& leaf = ShowLeaf({}, {}, kBitmapLeaf);
    cPaneGeometry geometry;
    geometry.myX = 20;
    geometry.myY = 20;
    geometry.myWidth = 60;
    geometry.myHeight = 40;
    geometry.myUnit = cPaneGeometry::Pixels;
    auto* pane = new zBitmapPane(&TopPane(), leaf, geometry);
    // White differs from the red bitmap, so a pixel read from the pane tells which of the two was
    // drawn there.
    pane->SetBackground(RGB(255, 255, 255));
    // The bitmap is 8 wide and 6 high and its corner lies at (5, 7), so it covers x 5 to 12 and y
    // 7 to 12. That makes (12, 12) its last pixel, while (13, 13) and (4, 7) lie just outside.
    pane->SetBitmap(std::make_unique<cBitmap>(8, 6, RGB(200, 0, 0)), 5, 7);
    pane->Repaint(1);
    EXPECT_EQ(pane->GetImagePixel(5, 7), RGB(200, 0, 0));
    EXPECT_EQ(pane->GetImagePixel(12, 12), RGB(200, 0, 0));
    EXPECT_EQ(pane->GetImagePixel(13, 13), RGB(255, 255, 255));
    EXPECT_EQ(pane->GetImagePixel(4, 7), RGB(255, 255, 255));
    EXPECT_EQ(pane->TakeFocus(), 0);
    EXPECT_TRUE(pane->IsValid());
    // Must come before the second half of the test, which makes a check fail on purpose and so
    // adds to the same list.
    EXPECT_TRUE(theFailedChecks.empty());

    zVWView& other = ShowLeaf({});
    // This leaf is a plain TestLeaf and not a zVWBitmap. The pane can still be created over it;
    // the mismatch shows when IsValid is called.
    zBitmapPane wrong(&TopPane(), other, geometry);
    EXPECT_FALSE(wrong.IsValid());
    // The expected string is the source text of the check inside the pane, so rewording that check
    // or renaming myViewer breaks this test.
    EXPECT_EQ(theFailedChecks, std::vector<std::string>{"ISKINDOF(zVWBitmap, ((cObject*)(&myViewer)))"});
}

TEST_F(ViewerPaneTest, TheDocumentPaneSelectsOnAClickAndTheWindowlessPaneNeverDraws)
{
    KeyLeaf& leaf = ShowKeyLeaf({});
    auto* doc = new zDocPane(&TopPane(), leaf, PaneBox(0, 0, 100, 100));
    // A click selects only a viewer that is laid out, so this has to come before the click on the
    // document pane.
    myTop->LayOut();
    cUiDriver::Click(*doc, cPoint(10, 10));
    EXPECT_TRUE(leaf.IsSelected());

    auto* windless = new zWindlessPane(&TopPane(), &leaf, PaneBox(0, 0, 100, 100));
    EXPECT_FALSE(windless->HasWindow());
    // For WM_ERASEBKGND a nonzero answer tells Windows that the background has been dealt with, so
    // it does no erasing of its own.
    EXPECT_EQ(windless->HandleMessage(WM_ERASEBKGND, 0, 0), 1);
    // There must be an invalid area before the paint message; otherwise the last check would pass
    // even if the paint had done nothing.
    windless->InvalidateAll();
    windless->HandleMessage(WM_PAINT, 0, 0);
    EXPECT_FALSE(windless->HasUpdateRegion()) << "the paint ends what was invalid without drawing";
}
