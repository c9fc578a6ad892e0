/*
 * Finds the document and element that hold a picture, keeps that document's body open and gives
 * the view a pane for it. ConstructPane asks FindDocument and then either loads the picture or
 * makes a plain placeholder. When a document has to be fetched first, a waiter later brings
 * kCmdRebuild, and ShowArrivedPicture puts the picture in. First display, arrival and paste all go
 * through LoadPicture, which makes the reader first and the pane on top of it; teardown runs the
 * other way round. HoldBody and ReleaseBody pair the open and the close of one body at a time.
 */
#include "itemviewers/metafile_viewer.h"

#include "documents/clipboard_formats.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/metafile_element.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "itemviewers/element_reader.h"
#include "itemviewers/metafile_pane.h"
#include "platform/core/dyn_string.h"
#include "platform/core/stream.h"
#include "platform/frame/error_message.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/command_status.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "store/text_stream.h"
#include "viewers/collection.h"
#include "viewers/item_viewer.h"
#include "viewers/view_init.h"
#include "viewers/viewer_factory.h"
#include "viewers/viewer_window.h"

#include <algorithm>

namespace {

constexpr uint16_t kBodyPart = 1;
// What a picture's document is brought up to date with, and how urgently.
constexpr uint16_t kReplicateFlags = 0x12C0, kReplicatePriority = 6;
// The content a picture needs of its document.
constexpr uint16_t kPictureExtent = 0xFC0;
// A pasted picture is written in pieces of this many bytes.
constexpr uint32_t kPastePiece = 2048;

// The service's refusals that are reported; a line that failed or closed is not.
bool IsReportedRefusal(uint16_t theStatus)
{
    switch (theStatus) {
    case zStatusResponseSM::kNonexistentItem:
    case zStatusResponseSM::kNonexistentFolder:
    case zStatusResponseSM::kReadPermissions:
    case zStatusResponseSM::kItemUnavailable:
    case zStatusResponseSM::kInvalidRequest:
    case zStatusResponseSM::kNotSupported: return true;
    default: return false;
    }
}

}   // namespace

zVWZMeta::~zVWZMeta()
{
    // Cleared first, so that the pane's focus handlers do nothing while the pane is being
    // destroyed.
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    // The pane reads through the reader: the pane goes first.
    SetPane(nullptr);
    myReader.reset();
    ReleaseBody();
    // FindDocument may have registered this viewer with a waiter that is still running, so the
    // manager is told to forget it before the object is gone.
    if (zCircuitManager* theManager = zCircuitManager::Get())
        theManager->ForgetBureaucrat(this);
}

void zVWZMeta::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWZMeta", kViewerType, &CreateViewer<zVWZMeta>, zViewClassNode::OneElement, 0, 0);
}

bool zVWZMeta::IsValid() const
{
    // LoadPicture dereferences the colour table without a test, so a viewer without one must not
    // count as valid.
    return zViewInit::GetColorTable() != nullptr && zVWView::IsValid();
}

zDocumentSecondary* zVWZMeta::GetBody(const zOID& theDocument)
{
    if (theDocument.IsNull())
        return nullptr;
    // The lock ends with this function. Callers therefore look the body up again when they need it
    // later instead of storing the pointer.
    zItemLocker theLocker(theDocument, kBodyPart);
    return theLocker.GetPtrAs<zDocumentSecondary>();
}

bool zVWZMeta::HoldBody(const zOID& theDocument)
{
    // Each open counts, and only the viewer's one close is ever made: a second open would keep
    // the body and its document locked for the rest of the run.
    if (myHeldBody == theDocument)
        return true;
    // There is room for one held id, so the former body is closed before another is opened.
    ReleaseBody();
    zItemLocker theLocker(theDocument);
    auto* theItem = theLocker.GetPtrAs<zDocument>();
    zDocumentSecondary* theBody = theItem ? theItem->OpenSecondary() : nullptr;
    if (!theBody)
        return false;
    // Noted before the elements are loaded: even if loading fails, the open has counted and
    // ReleaseBody owes its close.
    myHeldBody = theDocument;
    return theBody->LoadElements();
}

void zVWZMeta::ReleaseBody()
{
    if (myHeldBody.IsNull())
        return;
    const zOID theDocument = myHeldBody;
    // The id is cleared before the close, so a second call finds nothing held and the close is
    // made once.
    myHeldBody = zOID();
    zItemLocker theLocker(theDocument);
    if (auto* theItem = theLocker.GetPtrAs<zDocument>())
        theItem->CloseSecondary();
}

zOID zVWZMeta::FindDocument()
{
    std::unique_ptr<zOID> theNamed;
    // Without a usable ZOIDPROP the picture belongs to the viewer's own item, and nothing is
    // fetched or opened here.
    if (!GetzOID(zBDKey(kZOIDPROP), theNamed) || !theNamed || theNamed->IsNull())
        return GetItemzOID();
    const zOID theID = *theNamed;
    if (IsConnected()) {
        uint16_t theStatus = 0;
        zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(
            theID, zReplicateParameters(kReplicateFlags, kReplicatePriority), kReplicatePriority, theStatus);
        // No waiter means there is nothing to wait for, and the search goes on with what the store
        // has. With one, the null id makes ConstructPane build the placeholder until kCmdRebuild
        // arrives.
        if (theWaiter) {
            theWaiter->AddBureaucratNotifyee(this, kCmdRebuild, zWaiterNotifyee::kWhenDone);
            if (auto* theItemViewer = dynamic_cast<zVWItem*>(GetItemViewer()))
                if (zViewerWindow* theWindow = theItemViewer->GetViewerWindow())
                    theWindow->WatchWaiter(theWaiter);
            return zOID();
        }
    }
    if (!theID.IsInStore())
        return theID;
    {
        zItemLocker theLocker(theID);
        const auto* theItem = theLocker.GetPtrAs<zItem>();
        // A document that is only partly there is treated like an absent one.
        if (!theItem || theItem->GetMissingContent(kPictureExtent) != 0)
            return zOID();
    }
    return HoldBody(theID) ? theID : zOID();
}

void zVWZMeta::ConstructPane()
{
    try {
        myDocument = FindDocument();
        zMetafileElement* thePicture = nullptr;
        if (zDocumentSecondary* theBody = GetBody(myDocument)) {
            uint32_t theID = 0;
            std::unique_ptr<cDynString> theName;
            // The element id is taken from ELEMENTID, else from the name, else from the body's
            // root. An ELEMENTID of 0 skips the name and leads to the root as well.
            if (!GetULong(zBDKey(kELEMENTID), theID) && GetString(zBDKey(kELEMENTNAME), theName) && theName)
                theID = zDocumentSecondary::LookupFlowName(theName->View());
            if (theID == 0)
                theID = theBody->GetRootElement();
            myElementID = uint16_t(theID);
            // An id still 0 here means that the body has no root element; PasteMetafile later
            // takes that as the sign to make its new element the root.
            if (myElementID != 0)
                thePicture = dynamic_cast<zMetafileElement*>(theBody->FindElementOfType(myElementID, zMetafileElement::kClassID));
        }
        if (thePicture)
            LoadPicture(*thePicture);
        else
            MakePlaceholderPane();
    } catch (...) {
        // The same order as in the destructor: state, pane, reader. The exception then goes on to
        // the caller.
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        myReader.reset();
        throw;
    }
}

void zVWZMeta::MakePlaceholderPane()
{
    Placement thePlacement;
    int32_t theHeight = kDefaultSide, theWidth = kDefaultSide;
    // Mind the argument order: GetGeometryParams takes the height first, ToGeometry the width. No
    // reader is made for a placeholder, and HandleCommand goes by that to tell that a picture is
    // still wanted.
    GetGeometryParams(thePlacement, theHeight, theWidth);
    auto thePane = std::make_unique<cPane>(thePlacement.myEnclosingPane, this, thePlacement.ToGeometry(theWidth, theHeight));
    thePane->Show(1);
    SetPane(std::move(thePane));
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
}

void zVWZMeta::LoadPicture(zMetafileElement& theElement)
{
    // The old pane holds a pointer to the old reader, so it has to go before the reader is
    // replaced.
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    SetPane(nullptr);
    myReader.reset();
    myElementID = theElement.GetElementID();
    // The element is looked up again at each read: the body may drop the stream it gave out.
    const zOID theDocument = myDocument;
    const uint16_t theElementID = myElementID;
    // The lambda captures copies of the two ids, so a later change of the viewer's members does
    // not redirect this reader. A body or element that is gone gives a null stream.
    myReader = std::make_unique<zElementReader>([theDocument, theElementID]() -> cStream* {
        zDocumentSecondary* theBody = GetBody(theDocument);
        auto* thePicture =
            theBody ? dynamic_cast<zMetafileElement*>(theBody->FindElementOfType(theElementID, zMetafileElement::kClassID))
                    : nullptr;
        return thePicture ? thePicture->GetContentReader(nullptr, 0) : nullptr;
    });
    Placement thePlacement;
    int32_t theHeight = kDefaultSide, theWidth = kDefaultSide;
    GetGeometryParams(thePlacement, theHeight, theWidth);
    SetPane(std::make_unique<zMetaFile>(thePlacement.myEnclosingPane, *this, thePlacement.ToGeometry(theWidth, theHeight),
                                        *myReader, *zViewInit::GetColorTable()));
    // Set only when the pane is in place, since focus handling and pasting go by this state.
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
}

void zVWZMeta::Update()
{
    const auto* thePicture = dynamic_cast<const zMetaFile*>(GetOwnPane());
    // A picture pane gives its header's size, which is 0 x 0 for a picture that cannot be shown; a
    // placeholder gives the default side. The top left corner stays where it is, and the bounds
    // are set before the base class updates.
    const int32_t theWidth = thePicture ? thePicture->GetPictureWidth() : kDefaultSide;
    const int32_t theHeight = thePicture ? thePicture->GetPictureHeight() : kDefaultSide;
    const cRect theBounds = GetBounds();
    SetBounds(cRect(theBounds.GetLeft(), theBounds.GetTop(), theBounds.GetLeft() + theWidth, theBounds.GetTop() + theHeight));
    zVWView::Update();
}

int zVWZMeta::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdPaste:
        // The supervisor is asked first, and a non-zero answer from it ends the command here.
        if (GetSupervisor() && GetSupervisor()->HandleCommand(theCommand, theArgument, theWord))
            return 1;
        return PasteMetafile();
    case kCmdRebuild:
        // An existing reader means that a picture is already loaded, and the late answer is
        // ignored. The cast tested here is what allows CheckWaiterAnswer its static_cast.
        if (!myReader && dynamic_cast<zWaiter*>(theArgument) && CheckWaiterAnswer(theArgument))
            ShowArrivedPicture();
        return 1;
    default: return zVWView::HandleCommand(theCommand, theArgument, theWord);
    }
}

bool zVWZMeta::CheckWaiterAnswer(cObject* theWaiter)
{
    const auto* theAnswer = dynamic_cast<const zStatusResponseSM*>(static_cast<zWaiter*>(theWaiter)->GetAnswer());
    // No answer, or one of another class, is no refusal, so the arrival goes ahead.
    if (!theAnswer)
        return true;
    const uint16_t theStatus = theAnswer->GetStatus();
    if (theStatus == zStatusResponseSM::kCircuitAborted || theStatus == zStatusResponseSM::kCircuitClosed)
        return false;
    if (IsReportedRefusal(theStatus)) {
        cErrorMessage theNotice(kNotRetrievedNotice);
        return false;
    }
    return true;
}

void zVWZMeta::ShowArrivedPicture()
{
    // The design's element keys are not read here: the picture of a fetched document is its root.
    std::unique_ptr<zOID> theNamed;
    if (!GetzOID(zBDKey(kZOIDPROP), theNamed) || !theNamed || !theNamed->IsInStore())
        return;
    const zOID theID = *theNamed;
    {
        zItemLocker theLocker(theID);
        const auto* theItem = theLocker.GetPtrAs<zItem>();
        // Everything needed is tested before the viewer changes, so an incomplete document leaves
        // the placeholder as it was.
        if (!theItem || theItem->GetMissingContent(kPictureExtent) != 0 || !HoldBody(theID))
            return;
    }
    myDocument = theID;
    if (zDocumentSecondary* theBody = GetBody(theID)) {
        myElementID = theBody->GetRootElement();
        if (auto* thePicture =
                dynamic_cast<zMetafileElement*>(theBody->FindElementOfType(myElementID, zMetafileElement::kClassID)))
            LoadPicture(*thePicture);
    }
    // In a galley the enclosing view does the update, with this view marked as not laid out;
    // elsewhere the view updates only itself.
    if (IsGalleyPlaced() && GetEnclosure()) {
        SetState(VW_LAID_OUT_STATE, false);
        GetEnclosure()->Update();
    } else {
        Update();
    }
    zItemLocker theFolderLocker(kGraphicsFolderzOID);
    if (auto* theGraphics = theFolderLocker.GetPtrAs<zFolder>())
        if (theGraphics->CanAddChild(theID) == zFolder::kCanAdd)
            theGraphics->AddChild(theID, kEndPositionzOID, 1);
}

void zVWZMeta::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zVWView::UpdateCommandState(theStatus, theWord);
    // PasteMetafile makes both tests again, as the clipboard may have changed by the time the
    // command comes.
    if (IsEditable() && IsProgramClipboardFormatAvailable(kMetafileClipboardFormat))
        theStatus.Enable(kCmdPaste);
}

int zVWZMeta::PasteMetafile()
{
    if (!IsState(VW_PANE_CONSTRUCTED_STATE) || !IsEditable() || !IsProgramClipboardFormatAvailable(kMetafileClipboardFormat))
        return 0;
    // The bytes are copied while the clipboard is open: its block is the clipboard's until then.
    const std::vector<uint8_t> theBytes = cClipboard::Get().CopyData(GetProgramClipboardFormat(kMetafileClipboardFormat));
    if (theBytes.empty())
        return 0;
    // This may start a fetch and return the null id. GetBody then gives null, and the paste ends
    // with 0 before anything has been changed.
    const zOID theID = FindDocument();
    zDocumentSecondary* theBody = GetBody(theID);
    if (!theBody)
        return 0;
    myDocument = theID;
    // Only a picture element takes a picture: an element of another class under the viewer's id
    // stays as it is, and the picture goes into a new element.
    zElement* theFound = myElementID != 0 ? theBody->FindElement(myElementID) : nullptr;
    auto* thePicture = dynamic_cast<zMetafileElement*>(theFound);
    if (!thePicture) {
        const bool isRoot = myElementID == 0;
        // The viewer's id is used when no element has it; 0 is passed when an element of another
        // class does. The id the new element really got is read back.
        thePicture = zElement::CreateIn<zMetafileElement>(*theBody, theFound ? 0 : myElementID);
        myElementID = thePicture->GetElementID();
        if (isRoot)
            theBody->SetRootElement(myElementID);
    }
    // A reader of the stored range is not the element's editable copy.
    thePicture->DropReader();
    // An element's editable content is a text stream of the body (or its own, detached).
    auto* theStream = dynamic_cast<zTextStream*>(thePicture->GetContentStream());
    if (!theStream)
        return 0;
    // Emptied first, so that a shorter picture leaves no tail of the former one behind it.
    theStream->SetLength(0);
    for (uint32_t theDone = 0; theDone < theBytes.size();) {
        // 5000 bytes go out as pieces of 2048, 2048 and 904.
        uint32_t theCount = std::min<uint32_t>(kPastePiece, uint32_t(theBytes.size()) - theDone);
        if (!theStream->WriteAt(theBytes.data() + theDone, theCount, theDone) || theCount == 0)
            break;
        theDone += theCount;
    }
    // The new pane reads the header of the pasted bytes, and Update then takes the view's size
    // from that pane, so the order matters.
    LoadPicture(*thePicture);
    Update();
    SetChanged(true);
    return 1;
}
