// A name/value list manager in a design of the client's own store, the real client: the user types
// a value into its field and adds it with the design's Add button, picks an entry with the
// keyboard and takes it out with the Remove button, and closes the window; the item's list
// attribute holds the edited list after a restart.

#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "items/attribute_description_item.h"
#include "itemviewers/name_value_list_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/win_constants.h"
#include "store/object_cache.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/item_viewer.h"

#include <string>
#include <vector>

namespace {

// StoreDesign files the layout under this number and both OpenInDesign calls ask for it, so they
// have to agree.
constexpr int32_t kListManagerDesign = 62;
constexpr uint16_t kCloseAllWindows = 8487;
// Stands in the viewer type's place in the layout entries; the constants below it are attribute
// keys.
constexpr uint16_t kBUTTON = 381;
constexpr uint16_t kRECTANGLE = 291, kISEDITABLE = 280, kTITLE = 294, kLIST = 283, kLISTBOXTYPE = 338, kXPOS = 299,
                   kYPOS = 300, kWIDTH = 295, kHEIGHT = 276, kACTION = 261;
constexpr uint16_t kLegalValues = 210;   // the description's WidgetLegalValues

// The helpers work on the running client's objects, so the test calls them after StartClient.
// StoredValues reads the item and Entries reads the box, which lets storage and display be checked
// apart.
class ListManagerEndToEndTest : public EndToEndTest {
protected:
    // An editable whole-item layout: the list manager bound to the legal values, Add and Remove
    // buttons beside it.
    static void StoreDesign()
    {
        auto design = std::make_unique<zBDItem>(zBookDesignID(kListManagerDesign).GetzOID());
        // The buttons reach the manager through its ID_VIEW_ADD and ID_VIEW_REMOVE as their
        // actions; the test finds them by title. The list covers y 10 to 50 and the buttons start
        // at y 120, clear of it.
        design->AppendLayout(Layout(1, 1, {
            {zVWItem::kViewerType, 1, {{kRECTANGLE, cRect(0, 0, 600, 300)}, {kISEDITABLE, 1u}}},
            {zVWNameValueListManager::kViewerType, 2,
             {{kTITLE, std::string("Values:")}, KV::Bound(kLIST, kLegalValues),
              {kLISTBOXTYPE, uint32_t(zVWNameValueListBox::LBTYPE_ENTRYLISTBOX)}, {kISEDITABLE, 1u}, {kXPOS, 10u},
              {kYPOS, 10u}, {kWIDTH, 300u}, {kHEIGHT, 40u}}},
            {kBUTTON, 2,
             {{kTITLE, std::string("Add")}, {kACTION, uint32_t(zVWNameValueListManager::ID_VIEW_ADD)}, {kXPOS, 10u},
              {kYPOS, 120u}}},
            {kBUTTON, 2,
             {{kTITLE, std::string("Remove")}, {kACTION, uint32_t(zVWNameValueListManager::ID_VIEW_REMOVE)},
              {kXPOS, 110u}, {kYPOS, 120u}}},
        }));
        // Read before the move, which leaves design null.
        const zOID id = design->GetzOID();
        auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
        item->PostCreate();
        // The second client run opens this design without storing it again, so it has to be
        // written out here.
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    }

    // A description of the client's own with theValues as its legal values.
    static zOID NewDescription(const std::vector<std::string>& theValues)
    {
        const zOID id = zAttributeDescriptionItem::CreateNew();
        {
            zItemLocker locker(id);
            auto* item = locker.GetPtrAs<zAttributeDescriptionItem>();
            EXPECT_NE(item, nullptr);
            for (const std::string& value : theValues)
                item->GetWidgetLegalValues().Append(std::make_unique<cDynString>(value));
            // The values were appended straight into the list, so the item is flagged as changed
            // by hand. The lock ends with this block, before the write-back.
            item->SetStateFlags(zStorable::kMarkChanged, true);
        }
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
        return id;
    }

    // Copies the texts in the box's order, so a result stays valid when the box is edited later.
    static std::vector<std::string> Entries(cComboBox& theBox)
    {
        std::vector<std::string> entries;
        for (const cDynString& text : theBox.GetTexts())
            entries.emplace_back(text.View());
        return entries;
    }

    // Reads the attribute without a viewer. An id that gives no description yields an empty list,
    // which fails the comparison in the test.
    static std::vector<std::string> StoredValues(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zAttributeDescriptionItem>();
        std::vector<std::string> values;
        if (item)
            for (int32_t i = 0; i < item->GetWidgetLegalValues().GetCount(); ++i)
                values.emplace_back(item->GetWidgetLegalValues().Get(uint16_t(i))->View());
        return values;
    }

    // The result is the menu click's, not proof that the windows have gone; the caller waits for
    // the window count to reach zero.
    bool CloseAllWindows()
    {
        cMenu& window = Popup("Window");
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), window);
        const bool isEnabled = cUiDriver::ClickMenuItem(window, kCloseAllWindows);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return isEnabled;
    }
};

}   // namespace

TEST_F(ListManagerEndToEndTest, AValueAddedAndOneRemovedWithTheButtonsAreInTheListAfterARestart)
{
    StartClient(false);
    StoreDesign();
    const zOID description = NewDescription({"Rain", "Hail", "Sleet"});
    {
        // manager, top and box belong to the window closed at the end of this block; only the id
        // is used again in the second run.
        auto* manager = OpenInDesign<zVWNameValueListManager>(description, kListManagerDesign);
        ASSERT_NE(manager, nullptr);
        zVWItem& top = *Shown(description);
        cComboBox& box = *manager->GetComboBox();
        ASSERT_EQ(Entries(box), (std::vector<std::string>{"Rain", "Hail", "Sleet"}));
        // Filling the box must not count as an edit, or the IsChanged check after Remove would
        // prove nothing.
        EXPECT_FALSE(top.IsChanged());

        TypeInto(&box, "Snow");
        ClickDesignButton(top, "Add");
        EXPECT_EQ(Entries(box), (std::vector<std::string>{"Rain", "Hail", "Sleet", "Snow"}));

        // Hail chosen with the keyboard from the first entry, then removed.
        box.SetFocus();
        // Home goes to Rain whatever entry the add left current, and Down then moves one on to
        // Hail.
        cUiDriver::SendKey(box, VK_HOME);
        cUiDriver::SendKey(box, VK_DOWN);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_EQ(box.GetCurrentText().View(), "Hail");
        ClickDesignButton(top, "Remove");
        // Checked before box and top are used again, since both would be gone with the window.
        ASSERT_EQ(Shown(description), &top) << "Remove took the item away instead of the entry";
        EXPECT_EQ(Entries(box), (std::vector<std::string>{"Rain", "Sleet", "Snow"}));
        EXPECT_TRUE(top.IsChanged());

        // Queued before the close, because the question about the changed item comes up while the
        // windows are closing.
        myRecorder->AnswerNextBox(zVWItem::kYesButton);
        EXPECT_TRUE(CloseAllWindows());
        ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    }

    StopClient();
    StartClient(false);
    // Checked before a window is opened, so the values come from the store and not from a viewer.
    EXPECT_EQ(StoredValues(description), (std::vector<std::string>{"Rain", "Sleet", "Snow"}));
    auto* manager = OpenInDesign<zVWNameValueListManager>(description, kListManagerDesign);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Entries(*manager->GetComboBox()), (std::vector<std::string>{"Rain", "Sleet", "Snow"}));
    // Nothing was edited in this run, so no answer is queued for a box.
    EXPECT_TRUE(zInspectorDirector::FindForItem(description)->CloseAll(true, 0));
    EXPECT_TRUE(myDriver->RunUntilIdle());
}
