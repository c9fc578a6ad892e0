// Documents in their own windows, the real client against the real local service: an article, an
// infobase and a highlights document opened as a link to each opens them, laid out by their
// built-in designs, with their name/value fields and their body where the design puts them.

#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "items/attribute_ids.h"
#include "itemviewers/document_viewer.h"
#include "itemviewers/galley_viewer.h"
#include "itemviewers/link_element_viewer.h"
#include "itemviewers/metafile_viewer.h"
#include "itemviewers/name_value_list_box.h"
#include "itemviewers/name_value_text_viewer.h"
#include "items/item_surrogate.h"
#include "documents/aggregate_element.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "store/text_stream.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroller_pane.h"
#include "platform/ui/win_constants.h"
#include "store/object_cache.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/text/linear_text_support.h"
#include "text/embedded_styling.h"
#include "text/text_aggregate_element.h"
#include "text/plain_text_viewer.h"
#include "text/text_aggregate_viewer.h"
#include "text/text_panorama.h"
#include "viewers/inspector_director.h"
#include "viewers/link_pane.h"
#include "viewers/name_pane.h"
#include "viewers/shared_bitmaps.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace {

// Sixty paragraphs, then one with a link to the rivers infobase inside its text.
std::string LongArticleWithALink()
{
    std::string text = "Title: Long Reading\n\n";
    for (int i = 1; i <= 60; ++i)
        text += "Paragraph " + std::to_string(i) + " of a long reading, which goes on.\n\n";
    return text + "At the end, see [[top/10-news/20-rivers.infobase|Rivers]] for more.\n";
}

const std::map<std::string, std::string> kDocumentTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\nAuthor: R. Vale\n\nRain all week.\n"},
    {"top/10-news/20-rivers.infobase", "Title: Rivers\n\nThe long rivers.\n"},
    {"top/10-news/30-week.highlights", "Title: The Week\n\nWhat happened.\n"},
    {"top/10-news/40-long.article", LongArticleWithALink()},
};

class DocumentWindowEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kDocumentTree);
        StartService();
    }

    void OpenFromLink(const zOID& theItem, int32_t theDesign)
    {
        const zOID surrogate = zItemSurrogate::EnsureForItem(theItem);
        zItemLocker locker(surrogate);
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        locker.GetPtrAs<zItem>()->Open(-1, -1, theDesign, 1);
    }

    static zVWItem* ShownViewer(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    }

    // A double click on theLink, and its target's window laid out.
    void OpenThroughLink(cPane& theLink, const zOID& theTarget)
    {
        cUiDriver::DoubleClick(theLink, cPoint(4, 4));
        ASSERT_TRUE(Eventually([&] {
            zVWItem* shown = ShownViewer(theTarget);
            return shown && shown->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }

    static bool Overlap(const cRect& a, const cRect& b)
    {
        return a.GetLeft() < b.GetRight() && b.GetLeft() < a.GetRight() && a.GetTop() < b.GetBottom()
               && b.GetTop() < a.GetBottom();
    }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(DocumentWindowEndToEndTest, DocumentsOpenInTheirDesignsWithTheirFieldsAboveTheirBody)
{
    struct Case {
        const char* myPath;
        int32_t myDesign;
        const char* myViewerClass;
        std::vector<std::string> myNames;
        const char* myTitleShown;
        const char* myBody;
    };
    // Read-only values show three blanks after them.
    const Case cases[] = {
        {"top/10-news/10-storms.article", 8, "zVWDocument", {"Title:", "Author:", "Published:"}, "Spring Storms   ",
         "Rain all week."},
        {"top/10-news/20-rivers.infobase", 16, "zVWDocument", {"Title:", "Author:", "Published:"}, "Rivers   ",
         "The long rivers."},
        {"top/10-news/30-week.highlights", 9, "zVWHilits", {"Title:"}, "The Week   ", "What happened."},
    };
    StartClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myPath);
        const zOID item = myIDs.at(c.myPath);
        OpenFromLink(item, c.myDesign);
        ASSERT_TRUE(Eventually([&] {
            zVWItem* viewer = ShownViewer(item);
            return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        zVWItem& top = *ShownViewer(item);
        EXPECT_STREQ(top.GetClass()->GetName(), c.myViewerClass);
        ASSERT_NE(dynamic_cast<zVWDocument*>(&top), nullptr);

        const std::vector<zVWNameValueText*> fields = ViewersOf<zVWNameValueText>(top);
        ASSERT_EQ(fields.size(), c.myNames.size()) << Notices();
        for (size_t i = 0; i < fields.size(); ++i) {
            ASSERT_NE(fields[i]->GetNamePane(), nullptr);
            EXPECT_EQ(fields[i]->GetNamePane()->GetText().View(), c.myNames[i]);
        }
        auto* titleValue = dynamic_cast<cEditControl*>(fields[0]->GetValuePane());
        ASSERT_NE(titleValue, nullptr);
        EXPECT_EQ(titleValue->GetText().View(), c.myTitleShown);

        const std::vector<zVWPlainText*> bodies = ViewersOf<zVWPlainText>(top);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_NE(std::string(bodies[0]->GetCharacters()).find(c.myBody), std::string::npos);

        // The galley stacks the fields and then the body, one under the other, inside itself and
        // without overlapping; the body keeps the height the design gives it.
        const std::vector<zVWGalley*> galleys = ViewersOf<zVWGalley>(top);
        ASSERT_EQ(galleys.size(), 1u);
        const cRect galley(0, 0, galleys[0]->GetBounds().GetWidth(), galleys[0]->GetBounds().GetHeight());
        const cRect body = bodies[0]->GetBounds();
        int32_t lastBottom = 0;
        for (zVWNameValueText* field : fields) {
            const cRect rect = field->GetBounds();
            EXPECT_GT(rect.GetWidth(), 0);
            EXPECT_GT(rect.GetHeight(), 0);
            EXPECT_GE(rect.GetTop(), lastBottom) << "fields in the design's order";
            EXPECT_FALSE(Overlap(rect, body)) << "a field under the body";
            EXPECT_TRUE(Overlap(rect, galley));
            lastBottom = rect.GetBottom();
        }
        EXPECT_GE(body.GetTop(), lastBottom);
        EXPECT_EQ(body.GetHeight(), 220 + (c.myDesign == 9 ? 60 : 0));

        // The window's picture shows the layout: the name panes stand where the layout put them.
        zViewerWindow* window = zInspectorDirector::FindForItem(item)->GetViewerWindow();
        ASSERT_NE(window, nullptr);
        const std::filesystem::path picture = myHome.GetPath() / (std::string(c.myViewerClass) + std::to_string(c.myDesign) + ".png");
        ASSERT_TRUE(cUiDriver::SavePicture(*window, picture));
        const cUiDriver::Picture pixels = cUiDriver::TakePicture(*window);
        EXPECT_GE(pixels.myWidth, galley.GetWidth());

        EXPECT_TRUE(zInspectorDirector::FindForItem(item)->CloseAll(true, 0));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    EXPECT_EQ(myApp->GetDocWindowCount(), 0u);
}

namespace {

// An editable document design of the client's own store: the title field over the body.
constexpr int32_t kEditableDesign = 60;
constexpr uint16_t kCloseAllWindows = 8487;
constexpr uint16_t kVWDOCUMENT = 406, kGALLEY = 379, kNAMEVAL = 382, kVWTEXTAGGREGATE = 430;
constexpr uint16_t kRECTANGLE = 291, kISEDITABLE = 280, kTITLE = 294, kLAYOUTRULE = 282, kWIDTH = 295, kHEIGHT = 276,
                   kXPOS = 299, kYPOS = 300, kVALUE = 492, kELEMENTNAME = 345, kHAS_VSCROLL = 275;

void StoreEditableDesign()
{
    auto design = std::make_unique<zBDItem>(zBookDesignID(kEditableDesign).GetzOID());
    design->AppendLayout(Layout(1, 1, {
        {kVWDOCUMENT, 1, {{kRECTANGLE, cRect(0, 0, 600, 300)}, {kISEDITABLE, 1u}}},
        {kGALLEY, 2, {{kLAYOUTRULE, 732u}, {kXPOS, 0u}, {kYPOS, 0u}, {kWIDTH, 600u}}},
        {kNAMEVAL, 3, {{kTITLE, std::string("Title:")}, KV::Bound(kVALUE, aidTitle)}},
        {kVWTEXTAGGREGATE, 3, {{kHEIGHT, 200u}, {kELEMENTNAME, std::string("body")}, {kHAS_VSCROLL, 1u}}},
    }));
    const zOID id = design->GetzOID();
    auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
    item->PostCreate();
    zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
}

class DocumentEditEndToEndTest : public DocumentWindowEndToEndTest {
protected:
    zVWItem& OpenEditable(const zOID& theItem) { return *OpenInDesign<zVWItem>(theItem, kEditableDesign); }
    // A key as the user presses it, and what it posts run.
    void Press(cView& theView, uint16_t theKey, uint16_t theModifiers = 0)
    {
        cUiDriver::SendKey(theView, theKey, theModifiers);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    static zVWPlainText& BodyOf(zVWItem& theTop)
    {
        std::vector<zVWPlainText*> bodies = ViewersOf<zVWPlainText>(theTop);
        EXPECT_EQ(bodies.size(), 1u);
        return *bodies.at(0);
    }
    // The body text of theItem as the store holds it after the program was started anew.
    std::string StoredBody(const zOID& theItem)
    {
        zVWItem& top = OpenEditable(theItem);
        std::string text(BodyOf(top).GetCharacters());
        EXPECT_TRUE(zInspectorDirector::FindForItem(theItem)->CloseAll(true, 0));
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return text;
    }
};

}   // namespace

TEST_F(DocumentEditEndToEndTest, TextTypedAndSavedOnClosingIsThereAfterARestart)
{
    // An editor: the service takes a changed copy of its article only from one.
    StartClient(true, "host", "host-pw");
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    StoreEditableDesign();
    zVWItem& top = OpenEditable(article);
    ASSERT_NE(dynamic_cast<zVWDocument*>(&top), nullptr);
    zVWPlainText& body = BodyOf(top);
    ASSERT_TRUE(body.IsEditable());
    cView& text = *body.GetTextPanorama();
    cUiDriver::Click(text);
    cUiDriver::SendKey(text, VK_END, MK_CONTROL);
    cUiDriver::TypeText(text, " and hail");
    EXPECT_NE(std::string(body.GetCharacters()).find("Rain all week. and hail"), std::string::npos);
    EXPECT_TRUE(top.IsChanged());
    // Closed from the Window menu, the window asks whether to upload the change: Yes saves it.
    myRecorder->AnswerNextBox(zVWItem::kYesButton);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    const auto& records = myRecorder->GetRecords();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const cLogPresenter::Record& r) {
        return r.myNumber == zVWItem::kUploadBox && r.myAnswer == zVWItem::kYesButton;
    })) << Notices();

    // Yes also put the upload on the system task list, which the connection works off.
    ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << Notices() << myService.ReadLog();

    StopClient();
    StartClient(false, "host");
    EXPECT_NE(StoredBody(article).find("Rain all week. and hail"), std::string::npos);

    // The service has the change: a fresh store fetches it.
    StopClient();
    ForgetStore();
    StartClient(true, "host", "host-pw");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    StoreEditableDesign();
    EXPECT_NE(StoredBody(article).find("Rain all week. and hail"), std::string::npos);
}

// A document opened in an editable design and closed untouched asks nothing: fresh from the
// service (its record not written yet) and from the store after a restart.
TEST_F(DocumentEditEndToEndTest, AnUntouchedDocumentClosesWithoutTheUploadQuestion)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    StoreEditableDesign();
    for (const bool isRestarted : {false, true}) {
        SCOPED_TRACE(isRestarted ? "from the store after a restart" : "fresh from the service");
        if (isRestarted) {
            StopClient();
            StartClient(false);
        }
        zVWItem& top = OpenEditable(article);
        EXPECT_FALSE(top.IsChanged());
        myRecorder->ClearRecords();
        // Should the question come all the same, No keeps the test from waiting on it.
        myRecorder->AnswerNextBox(zVWItem::kNoButton);
        EXPECT_TRUE(Choose("Window", kCloseAllWindows));
        ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
        const auto& records = myRecorder->GetRecords();
        EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                                 [](const cLogPresenter::Record& r) { return r.myNumber == zVWItem::kUploadBox; }))
            << Notices();
    }
}

// A name/value list box bound to the title: the user picks another entry with the keyboard and
// closes the window; Yes commits the choice, which the store holds after a restart.
TEST_F(DocumentEditEndToEndTest, AChoiceInANameValueListBoxIsCommittedToItsAttribute)
{
    constexpr int32_t kListBoxDesign = 61;
    constexpr uint16_t kLIST = 283, kLISTBOXTYPE = 338;
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    {
        auto design = std::make_unique<zBDItem>(zBookDesignID(kListBoxDesign).GetzOID());
        design->AppendLayout(Layout(1, 1, {
            {kVWDOCUMENT, 1, {{kRECTANGLE, cRect(0, 0, 600, 300)}, {kISEDITABLE, 1u}}},
            {zVWNameValueListBox::kViewerType, 2,
             {{kTITLE, std::string("Title:")}, KV::Bound(kVALUE, aidTitle),
              {kLIST, std::vector<std::string>{"Spring Storms", "Autumn Storms"}},
              {kLISTBOXTYPE, uint32_t(zVWNameValueListBox::LBTYPE_COMBOLIST)}, {kXPOS, 10u}, {kYPOS, 10u},
              {kWIDTH, 400u}, {kHEIGHT, 40u}}},
        }));
        const zOID id = design->GetzOID();
        auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
        item->PostCreate();
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    }
    zVWNameValueListBox* box = OpenInDesign<zVWNameValueListBox>(article, kListBoxDesign);
    ASSERT_NE(box, nullptr);
    cComboBox& combo = *box->GetComboBox();
    EXPECT_EQ(combo.GetCurrentText().View(), "Spring Storms");
    EXPECT_FALSE(ShownViewer(article)->IsChanged());
    cUiDriver::SendKey(combo, VK_DOWN);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(combo.GetCurrentText().View(), "Autumn Storms");
    EXPECT_TRUE(ShownViewer(article)->IsChanged());

    myRecorder->AnswerNextBox(zVWItem::kYesButton);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    StopClient();
    StartClient(false);
    zItemLocker locker(article);
    ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zItem>()->GetTitle().View(), "Autumn Storms");
}

TEST_F(DocumentEditEndToEndTest, EditAndTextCommandsFromTheMenusAndTheirKeysReachTheFocusedText)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    StoreEditableDesign();
    zVWItem& top = OpenEditable(article);
    auto* body = dynamic_cast<zVWTextAggregate*>(&BodyOf(top));
    ASSERT_NE(body, nullptr);
    cView& text = *body->GetTextPanorama();
    auto characters = [&] { return std::string(body->GetCharacters()); };
    cUiDriver::Click(text);
    cUiDriver::SendKey(text, VK_END, MK_CONTROL);
    cUiDriver::SendKey(text, VK_HOME, MK_SHIFT);
    ASSERT_TRUE(body->HasSelection());

    EXPECT_TRUE(Choose("Edit", zVWPlainText::ID_CMD_CUT));
    EXPECT_EQ(characters().find("Rain all week."), std::string::npos) << "cut";
    EXPECT_TRUE(Choose("Edit", zVWPlainText::ID_CMD_PASTE));
    EXPECT_NE(characters().find("Rain all week."), std::string::npos) << "pasted back";

    Press(text, 'A', MK_CONTROL);
    EXPECT_TRUE(body->HasSelection()) << "Select All by its key";
    EXPECT_TRUE(Choose("Text", 4865)) << "Bold";
    EXPECT_FALSE(body->IsPristine()) << "the selection took a styling of its own";
    Press(text, 'A', MK_CONTROL);
    Press(text, VK_DELETE);
    EXPECT_EQ(characters().find("Rain"), std::string::npos) << "Del deletes the selection";

    // Undo is not supported: the notice says so.
    const size_t before = myRecorder->GetCount();
    Press(text, 'Z', MK_CONTROL);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_GT(myRecorder->GetCount(), before);
    EXPECT_EQ(myRecorder->Last().myNumber, 13150);

    // The edits are dropped: No to the question.
    myRecorder->AnswerNextBox(zVWItem::kNoButton);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
}

namespace {

void WriteContent(zBOBElement& theElement, std::string_view theBytes)
{
    auto* stream = static_cast<zTextStream*>(theElement.GetContentStream());
    stream->SetLength(0);
    uint32_t count = uint32_t(theBytes.size());
    stream->WriteAt(theBytes.data(), count, 0);
}

// Makes theDocument's stored body theText, whose each \x01 holds the next of the objects that
// theMakeObjects makes in the body: a text aggregate as the body flow and the root, whose runs name
// the objects' elements, committed as an editor's save commits it.
void WriteBody(const zOID& theDocument, std::string_view theText,
               const std::function<std::vector<zElement*>(zDocumentSecondary&)>& theMakeObjects)
{
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    ASSERT_NE(document, nullptr);
    document->SetBusy();
    zDocumentSecondary* body = document->OpenSecondary();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->LoadElements());
    // The designs show the "body" flow, element 1: the text aggregate takes its place.
    body->RemoveElement(1);
    auto* aggregate = zElement::CreateIn<zTextAggregateElement>(*body, 1);
    auto* text = zElement::CreateIn<zTextElement>(*body);
    WriteContent(*text, theText);
    auto* objects = zElement::CreateIn<zAggregateElement>(*body);
    const std::vector<zElement*> made = theMakeObjects(*body);
    for (zElement* object : made)
        objects->AddChild(object->GetElementID());
    aggregate->SetTextElement(*text);
    aggregate->SetObjectsElement(*objects);
    body->SetRootElement(aggregate->GetElementID());

    cText stored;
    auto paragraph = std::make_unique<zTextAggregateParagraph>(0, uint32_t(theText.size()), &stored.myDefaultParagraph,
                                                               &stored.myDefaultText);
    size_t next = 0;
    for (size_t at = 0; at < theText.size(); ++at) {
        if (theText[at] != '\x01')
            continue;
        ASSERT_LT(next, made.size());
        auto* object = new zEmbeddedStyling();
        object->SetObjectIndex(made[next++]->GetElementID());
        paragraph->InsertEmbedded(uint16_t(at), object, stored.mySet);
    }
    stored.myParagraphs.push_back(std::move(paragraph));
    const Bytes bytes = stored.Write();
    WriteContent(*aggregate, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(document->Commit(), 1);
    document->CloseSecondary();
    document->ClearBusy();
}

zLinkElement* MakeLink(zDocumentSecondary& theBody, const zOID& theTarget, std::string_view theText,
                       int16_t theSurcharge = 0)
{
    auto* link = zElement::CreateIn<zLinkElement>(theBody);
    link->SetTargetzOID(theTarget);
    link->SetLinkText(theText);
    link->SetTargetSurcharge(theSurcharge);
    return link;
}

// "See ", a link to theTarget, " and ", a picture, CR.
void WriteBodyWithObjects(const zOID& theDocument, const zOID& theTarget)
{
    WriteBody(theDocument, "See \x01 and \x01\r", [&](zDocumentSecondary& theBody) {
        return std::vector<zElement*>{MakeLink(theBody, theTarget, "Rivers"), zElement::CreateIn<zMetafileElement>(theBody)};
    });
}

}   // namespace

TEST_F(DocumentEditEndToEndTest, ABodyWithALinkAndAPictureLaysOutAndPaintsAndTheLinkOpensItsTarget)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    const zOID target = myIDs.at("top/10-news/20-rivers.infobase");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    ASSERT_EQ(Fetch(target), 0) << Notices();
    WriteBodyWithObjects(article, target);
    StoreEditableDesign();
    // The picture element holds nothing: its viewer's box about it, answered with OK.
    const size_t before = myDriver->GetSeen().size();
    myDriver->AnswerNextMessageBox(IDOK);
    zVWItem& top = OpenEditable(article);
    auto* body = dynamic_cast<zVWTextAggregate*>(&BodyOf(top));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body->GetCharacters()), std::string("See \x01 and \x01\r"));

    // Painted whole: the empty picture is an empty place in its line, with one report.
    zViewerWindow* window = zInspectorDirector::FindForItem(article)->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(cUiDriver::SavePicture(*window, myHome.GetPath() / "objects.png"));
    ASSERT_TRUE(cUiDriver::SavePicture(*window, myHome.GetPath() / "objects-again.png"));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    const auto& seen = myDriver->GetSeen();
    ASSERT_EQ(seen.size(), before + 1) << "one report, however often it paints";
    EXPECT_EQ(seen.back().myTitle.View(), "zMetafile");
    EXPECT_NE(seen.back().myText.View().find("Was 0 should be at least 8"), std::string_view::npos)
        << seen.back().myText.Std();
    EXPECT_EQ(ViewersOf<zVWZMeta>(top).size(), 1u);

    // The link shows its element's text in the line, and a double click opens its target.
    const std::vector<zVWLinkDocElem*> links = ViewersOf<zVWLinkDocElem>(top);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetLinkText().View(), "Rivers");
    cPane* linkPane = links[0]->GetOuterPaneVirtual();
    ASSERT_NE(linkPane, nullptr);
    EXPECT_GE(linkPane->GetFrameRect().GetLeft(), 0) << "drawn in its line, not parked";
    cUiDriver::DoubleClick(*linkPane, cPoint(4, 4));
    ASSERT_TRUE(Eventually([&] {
        zVWItem* shown = ShownViewer(target);
        return shown && shown->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());
}

TEST_F(DocumentEditEndToEndTest, ALinkShowsTheSurchargeMarkOfItsTargetBesideItsIcon)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    const zOID held = myIDs.at("top/10-news/20-rivers.infobase");
    const zOID elsewhere = myIDs.at("top/10-news/30-week.highlights");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    {
        zItemLocker inbox(kInboxFolderzOID);
        auto* folder = inbox.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->AddChild(held, zOID()));
    }
    WriteBody(article, "\x01 \x01 \x01 \x01\r", [&](zDocumentSecondary& theBody) {
        return std::vector<zElement*>{MakeLink(theBody, held, "Held", 5), MakeLink(theBody, elsewhere, "Due", 5),
                                      MakeLink(theBody, elsewhere, "Free", -1), MakeLink(theBody, held, "Plain")};
    });
    StoreEditableDesign();
    zVWItem& top = OpenEditable(article);
    const std::vector<zVWLinkDocElem*> links = ViewersOf<zVWLinkDocElem>(top);
    ASSERT_EQ(links.size(), 4u);
    const struct {
        std::string_view myText;
        uint16_t myMark;
    } cases[] = {{"Held", zVWLinkDocElem::kSurchargeHeldMark},
                 {"Due", zVWLinkDocElem::kSurchargeMark},
                 {"Free", zVWLinkDocElem::kFreeMark},
                 {"Plain", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.myText));
        auto link = std::find_if(links.begin(), links.end(), [&](zVWLinkDocElem* l) { return l->GetLinkText().View() == c.myText; });
        ASSERT_NE(link, links.end());
        const zLinkPane* pane = (*link)->GetLinkPane();
        ASSERT_NE(pane, nullptr);
        const cBitmap* mark = pane->GetSurchargeMark();
        EXPECT_EQ(mark, c.myMark ? GetSharedViewerBitmap(c.myMark) : nullptr);
        // The mark is drawn right of the icon: the pane is wide enough for icon, read mark and it.
        if (mark) {
            EXPECT_GE(pane->GetClientRect().GetWidth(), pane->GetIconWidth() + mark->GetWidth());
        }
    }
    ASSERT_TRUE(cUiDriver::SavePicture(*zInspectorDirector::FindForItem(article)->GetViewerWindow(),
                                       myHome.GetPath() / "marks.png"));
    EXPECT_TRUE(zInspectorDirector::FindForItem(article)->CloseAll(true, 0));
    EXPECT_TRUE(myDriver->RunUntilIdle());
}

TEST_F(DocumentWindowEndToEndTest, AnArticlesLinkStandsInItsTextFollowsItWhenItScrollsAndOpensItsTarget)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/40-long.article");
    const zOID target = myIDs.at("top/10-news/20-rivers.infobase");
    OpenFromLink(article, 8);
    ASSERT_TRUE(Eventually([&] {
        zVWItem* viewer = ShownViewer(article);
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    zVWItem& top = *ShownViewer(article);
    const std::vector<zVWTextAggregate*> bodies = ViewersOf<zVWTextAggregate>(top);
    ASSERT_EQ(bodies.size(), 1u) << "the body is a text with objects";
    const std::string characters(bodies[0]->GetCharacters());
    EXPECT_NE(characters.find("At the end, see \x01 for more.\r"), std::string::npos);
    // Far down the text: scrolled to the end with the keys, the link stands in the shown part,
    // and a double click opens its target, which is not in the store yet.
    zTextPanorama& text = *bodies[0]->GetTextPanorama();
    cUiDriver::Click(text, cPoint(4, 4));
    cUiDriver::SendKey(text, VK_END, MK_CONTROL);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    const std::vector<zVWLinkDocElem*> links = ViewersOf<zVWLinkDocElem>(top);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetLinkText().View(), "Rivers");
    EXPECT_EQ(*links[0]->GetTargetzOID(), target);
    cPane& linkPane = *links[0]->GetOuterPaneVirtual();
    // Where the link's pane shows in the text's window.
    auto shownAt = [&] { return cPane::ConvertPoint(linkPane, text, cPoint(0, 0)); };
    const cPoint atEnd = shownAt();
    EXPECT_GE(atEnd.GetY(), 0);
    EXPECT_LE(atEnd.GetY() + linkPane.GetFrameRect().GetHeight(), text.GetClientRect().GetBottom());

    // A page up with the scroll bar: the link moves down with the text by as much as it moved.
    const int32_t before = text.GetVisibleRect().GetTop();
    ASSERT_NE(bodies[0]->GetScrollerPane(), nullptr);
    cUiDriver::ClickScrollBar(*bodies[0]->GetScrollerPane(), SB_VERT, false);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    const int32_t scrolled = before - text.GetVisibleRect().GetTop();
    ASSERT_GT(scrolled, 0);
    EXPECT_EQ(shownAt().GetY(), atEnd.GetY() + scrolled);
    EXPECT_EQ(shownAt().GetX(), atEnd.GetX());
    // And back at the end, where it was.
    cUiDriver::SendKey(text, VK_END, MK_CONTROL);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(shownAt().GetY(), atEnd.GetY());
    ASSERT_TRUE(cUiDriver::SavePicture(*zInspectorDirector::FindForItem(article)->GetViewerWindow(),
                                       myHome.GetPath() / "scrolled.png"));

    OpenThroughLink(linkPane, target);
}

// A folder row copied as a link and pasted into the text: the link stands in its line, painted,
// opens its target, and is in the body after saving and a restart.
TEST_F(DocumentEditEndToEndTest, ALinkCopiedFromAFolderRowAndPastedIntoTheTextShowsOpensAndIsKept)
{
    // An editor: the service takes a changed copy of its article only from one.
    StartClient(true, "host", "host-pw");
    const zOID news = myIDs.at("top/10-news");
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    const zOID target = myIDs.at("top/10-news/20-rivers.infobase");
    ASSERT_EQ(Fetch(article), 0) << Notices();
    ASSERT_EQ(Fetch(news), 0) << Notices();
    StoreEditableDesign();

    // The infobase's row selected in the news folder's window, then Edit > Copy.
    OpenFolderWindow(news);
    ASSERT_NE(GridOf(news), nullptr);
    int32_t row = -1;
    ASSERT_TRUE(Eventually([&] {
        const std::vector<zBrowserRow*>& rows = GridOf(news)->GetNavigator()->GetRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const zBrowserRow* r) { return r->GetzOID() == target; });
        row = found == rows.end() ? -1 : int32_t(found - rows.begin());
        return row >= 0;
    })) << Notices();
    cUiDriver::Click(*GridOf(news), RowPoint(news, row));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_TRUE(Choose("Edit", zVWBrowser::kCmdCopy));
    EXPECT_TRUE(zInspectorDirector::FindForItem(news)->CloseAll(true, 0));
    EXPECT_TRUE(myDriver->RunUntilIdle());

    // A click into the article's text, a word at its end, Ctrl+V, and a word after the link.
    zVWItem& top = OpenEditable(article);
    auto* body = dynamic_cast<zVWTextAggregate*>(&BodyOf(top));
    ASSERT_NE(body, nullptr);
    zTextPanorama& text = *body->GetTextPanorama();
    cUiDriver::Click(text);
    cUiDriver::SendKey(text, VK_END, MK_CONTROL);
    cUiDriver::TypeText(text, " See ");
    Press(text, 'V', MK_CONTROL);
    cUiDriver::TypeText(text, " more");
    EXPECT_NE(std::string(body->GetCharacters()).find("Rain all week. See \x01 more\r"), std::string::npos);
    EXPECT_TRUE(top.IsChanged());
    const std::vector<zVWLinkDocElem*> links = ViewersOf<zVWLinkDocElem>(top);
    ASSERT_EQ(links.size(), 1u) << Notices();
    EXPECT_EQ(links[0]->GetLinkText().View(), "Rivers");
    EXPECT_EQ(*links[0]->GetTargetzOID(), target);

    // Laid out in the shown part of the text and painted there: its icon and title are more than
    // the text's background.
    cPane& linkPane = *links[0]->GetOuterPaneVirtual();
    const cPoint at = cPane::ConvertPoint(linkPane, text, cPoint(0, 0));
    const cRect frame = linkPane.GetFrameRect();
    ASSERT_GT(frame.GetWidth(), 0);
    ASSERT_GT(frame.GetHeight(), 0);
    EXPECT_GE(at.GetX(), 0);
    EXPECT_GE(at.GetY(), 0);
    EXPECT_LE(at.GetX() + frame.GetWidth(), text.GetClientRect().GetRight());
    EXPECT_LE(at.GetY() + frame.GetHeight(), text.GetClientRect().GetBottom());
    zViewerWindow* window = zInspectorDirector::FindForItem(article)->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(cUiDriver::SavePicture(*window, myHome.GetPath() / "pasted-link.png"));
    const cUiDriver::Picture picture = cUiDriver::TakePicture(text);
    std::set<uint32_t> colours;
    for (int32_t y = at.GetY(); y < std::min(at.GetY() + frame.GetHeight(), picture.myHeight); ++y)
        for (int32_t x = at.GetX(); x < std::min(at.GetX() + frame.GetWidth(), picture.myWidth); ++x)
            colours.insert(picture.At(x, y));
    EXPECT_GT(colours.size(), 2u);
    // The word typed after it stands in the same line: nothing is drawn under that line.
    const uint32_t background = picture.At(picture.myWidth - 1, picture.myHeight - 1);
    bool isBlankBelow = true;
    for (int32_t y = at.GetY() + frame.GetHeight() + 10; y < picture.myHeight; ++y)
        for (int32_t x = 0; x < picture.myWidth; ++x)
            isBlankBelow = isBlankBelow && picture.At(x, y) == background;
    EXPECT_TRUE(isBlankBelow) << "the text after the link went to a line of its own";

    // A double click on it opens the infobase.
    OpenThroughLink(linkPane, target);

    // Closing the windows asks whether to upload the change: Yes saves it.
    myRecorder->AnswerNextBox(zVWItem::kYesButton);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << Notices() << myService.ReadLog();

    StopClient();
    StartClient(false, "host");
    zVWItem& reopened = OpenEditable(article);
    EXPECT_NE(std::string(BodyOf(reopened).GetCharacters()).find("Rain all week. See \x01 more\r"), std::string::npos);
    const std::vector<zVWLinkDocElem*> kept = ViewersOf<zVWLinkDocElem>(reopened);
    ASSERT_EQ(kept.size(), 1u) << Notices();
    EXPECT_EQ(kept[0]->GetLinkText().View(), "Rivers");
    EXPECT_EQ(*kept[0]->GetTargetzOID(), target);
    EXPECT_TRUE(zInspectorDirector::FindForItem(article)->CloseAll(true, 0));
    EXPECT_TRUE(myDriver->RunUntilIdle());
}
