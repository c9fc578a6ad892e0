/*
 * Sets up and tears down what viewers share: their class registrations, the colour table, a list
 * of objects to destroy at shutdown and the frame window. The last three live in file-level
 * variables that Start fills and Stop clears, so before Start and after Stop the getters answer
 * null and the cleanup list accepts nothing.
 */
#include "viewers/view_init.h"

#include "browsers/folder_viewer.h"
#include "browsers/person_info_browser.h"
#include "itemviewers/bitmap_viewer.h"
#include "itemviewers/box_viewer.h"
#include "itemviewers/channel_button.h"
#include "itemviewers/channel_changer.h"
#include "itemviewers/button_viewer.h"
#include "itemviewers/check_box_viewer.h"
#include "itemviewers/color_table.h"
#include "itemviewers/discussion_viewer.h"
#include "itemviewers/document_viewer.h"
#include "itemviewers/library_viewer.h"
#include "itemviewers/dummy_viewer.h"
#include "itemviewers/flow_viewer.h"
#include "itemviewers/galley_viewer.h"
#include "itemviewers/item_galley.h"
#include "itemviewers/link_element_viewer.h"
#include "itemviewers/message_viewer.h"
#include "itemviewers/metafile_viewer.h"
#include "itemviewers/name_value_list_box.h"
#include "itemviewers/name_value_text_viewer.h"
#include "itemviewers/note_viewer.h"
#include "platform/ui/application.h"
#include "viewers/collection.h"
#include "viewers/item_viewer.h"
#include "viewers/link_viewer.h"

namespace {

std::unique_ptr<zColorTable> theColorTable;
std::unique_ptr<std::vector<std::unique_ptr<cObject>>> theCleanupList;
// Borrowed from the application and not owned: Stop only clears the pointer.
cView* theFrameWindow = nullptr;

}   // namespace

zViewInit::~zViewInit() = default;

void zViewInit::RegisterViewerClasses()
{
    // This call also installs the base's selection handler in the command dictionary, where
    // routing finds it through the parent types of a viewer.
    zVWView::RegisterClass();
    zVWCollection::RegisterClass();
    zVWDummy::RegisterClass();
    zVWColDummy::RegisterClass();
    zVWLink::RegisterClass();
    zVWItem::RegisterClass();
    zVWFolder::RegisterClass();
    zVWPersonInfoBrowser::RegisterClasses();
    zVWDocument::RegisterClass();
    zVWMessage::RegisterClass();
    zVWNote::RegisterClass();
    zVWDiscussion::RegisterClass();
    zVWLibrary::RegisterClass();
    zVWGalley::RegisterClass();
    zVWItemGalley::RegisterClass();
    zVWFlow::RegisterClass();
    zVWLinkDocElem::RegisterClass();
    zVWNameVal::RegisterClass();
    zVWNameValueText::RegisterClass();
    zVWNameValueListBox::RegisterClass();
    zVWNameValueListManager::RegisterClass();
    zVWButton::RegisterClass();
    zVWCheckBox::RegisterClass();
    zVWBitmap::RegisterClass();
    zVWBox::RegisterClass();
    zVWChannelChanger::RegisterClass();
    zVWLinkChannelButton::RegisterClass();
    zVWZMeta::RegisterClass();
}

void zViewInit::Start()
{
    RegisterViewerClasses();
    theColorTable = std::make_unique<zColorTable>();
    theCleanupList = std::make_unique<std::vector<std::unique_ptr<cObject>>>();
    // Read once here, so a main window set later is not picked up; null without an application.
    theFrameWindow = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
}

void zViewInit::Stop()
{
    // The table goes before the cleanup list, so destructors run from that list get null from
    // GetColorTable.
    theColorTable.reset();
    if (theCleanupList) {
        // Last in, first out: a later object may refer to an earlier one.
        while (!theCleanupList->empty())
            theCleanupList->pop_back();
        theCleanupList.reset();
    }
    theFrameWindow = nullptr;
}

cObject* zViewInit::CreateControl(const cTemplateItem&, uint16_t)
{
    // Both arguments are ignored: a caller gets no control from here.
    return nullptr;
}

zColorTable* zViewInit::GetColorTable()
{
    return theColorTable.get();
}

cView* zViewInit::GetFrameWindow()
{
    return theFrameWindow;
}

// Takes ownership in either case: on false the object is destroyed with the parameter, so the
// caller must not keep using a raw pointer to it.
bool AddToViewerCleanupList(std::unique_ptr<cObject> theObject)
{
    if (!theCleanupList)
        return false;
    theCleanupList->push_back(std::move(theObject));
    return true;
}
