/*
 * Runs a modal directory dialog that writes a document's attached files to disk. Run takes a
 * cursor over the file-name attribute and gives it to a hook, which fills the list and answers the
 * buttons. A press of Detach walks that cursor again, counting rows in step with the list, and
 * takes the chosen entries through CheckTarget, which may ask the user, and then WriteEntry, which
 * needs the theReplace that CheckTarget set. Once entries have gone through, a pause starts, and a
 * timer calls Detach again until the seconds clock gives the button back.
 */
#include "shell/detach_dialog.h"

#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/pointer_list.h"
#include "platform/core/codepage.h"
#include "platform/core/confined_name.h"
#include "platform/core/dyn_string.h"
#include "platform/core/string.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/cursor.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/show_message.h"
#include "platform/ui/timer.h"
#include "platform/ui/win_constants.h"
#include "store/pod.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Flag bit of an entry that belongs to the directory entry before it in the cursor's order.
constexpr uint16_t kMemberMark = 0x40;
constexpr uint16_t kYesNoQuestion = 0x24;
enum Text : uint16_t { kDirMark = 0, kOverwriteText = 1, kOverwriteTitle = 2, kDirectoryText = 6, kDirectoryTitle = 7,
                       kUnableText = 8, kUnableTitle = 9 };

zDetachDialog::SecondsClock& TheClock()
{
    static zDetachDialog::SecondsClock theClock;
    return theClock;
}

// The search resumes behind the inserted name, so a name that itself holds %1 is not expanded
// again: a three-character name put in at 5 lets it go on at 8. Without a name the mark is simply
// dropped.
std::string TextOf(uint16_t theId, std::string_view theName = {})
{
    cDynString theText = cDynString::FromResource(zDetachDialog::kStringList, theId);
    std::string theResult(theText.View());
    // "%%1" in the list stands for the name.
    for (size_t at = theResult.find("%1"); at != std::string::npos; at = theResult.find("%1", at + theName.size()))
        theResult.replace(at, 2, theName);
    return theResult;
}

void ShowError(uint16_t theText, uint16_t theTitle, std::string_view theName)
{
    cErrorMessage theNotice(TextOf(theText, theName), TextOf(theTitle));
}

bool IsMember(const zAttachmentFileSpec& theEntry)
{
    return (theEntry.GetFlags() & kMemberMark) != 0;
}

// The directory an entry stands for, by the last component of its path.
std::string DirectoryNameOf(const zAttachmentFileSpec& theEntry)
{
    // "/home/x/plans/" loses its last slash and gives "plans"; a path without a slash is returned
    // whole, and "/" alone gives an empty name.
    std::string thePath(theEntry.GetFullPath().View());
    while (thePath.size() > 1 && thePath.back() == '/')
        thePath.pop_back();
    const size_t theSlash = thePath.rfind('/');
    return theSlash == std::string::npos ? thePath : thePath.substr(theSlash + 1);
}

std::string DisplayText(const zAttachmentFileSpec& theEntry, std::string_view theDirMark)
{
    if (!theEntry.IsDirectory())
        return std::string(theEntry.GetNameString().View());
    return DirectoryNameOf(theEntry) + std::string(theDirMark);
}

class cDetachHook : public cFileDialog::cHook {
public:
    cDetachHook(zItem& theDocument, std::unique_ptr<zPointerListIterator> theCursor)
        : myDocument(theDocument), myCursor(std::move(theCursor)), myDirMark(TextOf(kDirMark))
    {
    }

    void OnInitDialog(cFileDialog& theDialog) override
    {
        if (cListBox* theList = theDialog.GetListBox(zDetachDialog::kAttachedList); theList && myCursor) {
            // Members get no row, and Detach counts its rows in the same order, so a change to
            // what is listed here must be matched there.
            for (myCursor->First(); !myCursor->IsDone(); myCursor->Next())
                if (auto* theEntry = dynamic_cast<zAttachmentFileSpec*>(myCursor->GetCurrent()); theEntry && !IsMember(*theEntry))
                    theList->AddString(DisplayText(*theEntry, myDirMark));
            if (theList->GetCount() > 0)
                theList->SelectRow(0);
        }
        theDialog.ShowControl(cFileDialog::kFileNameId, 0);
        theDialog.ShowControl(cFileDialog::kFileListId, 0);
        theDialog.ShowControl(cFileDialog::kOkId, 0);
    }

    int OnFileNameOK(cFileDialog&) override { return 1; }

    int OnCommand(cFileDialog& theDialog, uint16_t theId, uint16_t theNotification) override
    {
        if (theNotification != cFileDialog::Clicked)
            return 0;
        if (theId == zDetachDialog::kDetachButton) {
            Detach(theDialog);
            return 1;
        }
        // Code 2 is what Run reports as Done. The pause ends first so that the wait cursor does
        // not stay behind.
        if (theId == zDetachDialog::kDoneButton) {
            EndPause(theDialog);
            theDialog.EndDialog(2);
            return 1;
        }
        return 0;
    }

    void OnEnd(cFileDialog& theDialog, bool) override { EndPause(theDialog); }

    bool IsPausing() const { return myPauseStart != 0; }

private:
    void EndPause(cFileDialog& theDialog)
    {
        if (!myPauseStart)
            return;
        myPauseStart = 0;
        myPauseTimer.reset();
        theDialog.EnableCommand(zDetachDialog::kDetachButton, 1);
        cCursor::SetCursor(kCursorNormal);
    }

    void Detach(cFileDialog& theDialog)
    {
        // While the pause runs the button only looks at the clock, until two seconds have passed.
        if (myPauseStart) {
            // A pause begun at second 100 goes on at 101 and ends at 102; the call that ends it
            // writes nothing.
            if (zDetachDialog::GetSeconds() >= myPauseStart + zDetachDialog::kPauseSeconds)
                EndPause(theDialog);
            return;
        }
        cListBox* theList = theDialog.GetListBox(zDetachDialog::kAttachedList);
        if (!theList || !myCursor)
            return;
        const std::vector<int32_t> theRows = theList->GetSelectedLines();
        const fs::path theDestination = theDialog.GetDirectory();
        bool isWritten = false;
        int32_t theRow = 0;
        size_t j = 0;
        myCursor->First();
        // With the entries a.txt, directory D, its members m1 and m2, and b.txt, the rows are 0
        // for a.txt, 1 for D and 2 for b.txt. If rows 0 and 2 are selected, a.txt is written, D
        // and its members are passed over as one row, and b.txt is met at row 2.
        while (j < theRows.size() && !myCursor->IsDone()) {
            auto* theEntry = dynamic_cast<zAttachmentFileSpec*>(myCursor->GetCurrent());
            // The selected rows must come in ascending order: j moves on only when its row is met,
            // so a smaller number after a larger one would not be found.
            const bool isChosen = theRows[j] == theRow;
            if (isChosen)
                ++j;
            bool theReplace = false;
            if (theEntry && theEntry->IsDirectory()) {
                // CheckTarget runs only for a chosen directory, so the others raise no box; a
                // refusal leaves its members unwritten.
                const bool isWriting = isChosen && zDetachDialog::CheckTarget(*theEntry, theDestination, theReplace);
                // The members that follow the directory entry go into that directory, made new
                // under the chosen one.
                const fs::path theMembers = theDestination / Cp1252ToUtf8(DirectoryNameOf(*theEntry));
                // Runs over the members even when they are not written, and stops on the next
                // row's entry, which is why this branch has no further Next.
                for (myCursor->Next(); !myCursor->IsDone() && IsMemberAtCursor(); myCursor->Next())
                    if (isWriting)
                        isWritten = WriteOne(theMembers) || isWritten;
            } else {
                if (theEntry && isChosen && zDetachDialog::CheckTarget(*theEntry, theDestination, theReplace)) {
                    zDetachDialog::WriteEntry(myDocument, *theEntry, theDestination, theReplace);
                    isWritten = true;
                }
                myCursor->Next();
            }
            ++theRow;
        }
        if (isWritten) {
            myPauseStart = zDetachDialog::GetSeconds();
            theDialog.EnableCommand(zDetachDialog::kDetachButton, 0);
            cCursor::SetCursor(kCursorWait);
            // A timer asks, not a stream of posted commands: those would keep the loop from the
            // idle steps that write the files out.
            myPauseTimer = std::make_unique<cPauseTimer>(theDialog, *this);
        }
    }

    bool IsMemberAtCursor() const
    {
        auto* theEntry = dynamic_cast<zAttachmentFileSpec*>(myCursor->GetCurrent());
        return theEntry && IsMember(*theEntry);
    }

    bool WriteOne(const fs::path& theDestination)
    {
        auto* theEntry = dynamic_cast<zAttachmentFileSpec*>(myCursor->GetCurrent());
        if (!theEntry)
            return false;
        bool theReplace = false;
        if (!zDetachDialog::CheckTarget(*theEntry, theDestination, theReplace))
            return false;
        zDetachDialog::WriteEntry(myDocument, *theEntry, theDestination, theReplace);
        return true;
    }

    // Presses Detach again for its hook while the pause runs.
    class cPauseTimer : public cTimer {
    public:
        cPauseTimer(cFileDialog& theDialog, cDetachHook& theHook) : cTimer(&theDialog, 200), myDialog(theDialog), myHook(theHook) {}
        void Tick() override { myHook.Detach(myDialog); }

    private:
        cFileDialog& myDialog;
        cDetachHook& myHook;
    };

    zItem& myDocument;
    std::unique_ptr<zPointerListIterator> myCursor;
    std::string myDirMark;
    uint32_t myPauseStart = 0;
    std::unique_ptr<cPauseTimer> myPauseTimer;
};

}   // namespace

zDetachDialog::zDetachDialog(cBureaucrat* theOwner, zItem& theDocument) : myOwner(theOwner), myDocument(theDocument) {}

void zDetachDialog::SetSecondsClock(SecondsClock theClock)
{
    TheClock() = std::move(theClock);
}

uint32_t zDetachDialog::GetSeconds()
{
    return TheClock() ? TheClock()() : uint32_t(std::time(nullptr));
}

int zDetachDialog::CheckTarget(const zAttachmentFileSpec& theEntry, const fs::path& theDestination, bool& theReplace)
{
    theReplace = false;
    // With an error code the file queries return false on failure instead of throwing.
    std::error_code theError;
    if (theEntry.IsDirectory()) {
        const std::string theName = DirectoryNameOf(theEntry);
        // Tested before the join, because joining an absolute path would discard theDestination.
        if (!IsConfinedName(theName)) {
            ShowError(kUnableText, kUnableTitle, theName);
            return 0;
        }
        const fs::path theTarget = theDestination / Cp1252ToUtf8(theName);
        // exists follows links, so a link to nothing would look free; is_symlink catches it.
        if (fs::exists(theTarget, theError) || fs::is_symlink(theTarget, theError)) {
            ShowError(kDirectoryText, kDirectoryTitle, theName);
            return 0;
        }
        return 1;
    }
    const std::string theName(theEntry.GetNameString().View());
    // A name from the document is one plain entry of the chosen directory, never a path.
    if (!IsConfinedName(theName)) {
        ShowError(kUnableText, kUnableTitle, theName);
        return 0;
    }
    const fs::path theTarget = theDestination / Cp1252ToUtf8(theName);
    // A link is refused whatever it points to, so that the write does not go through it to another
    // place.
    if (fs::is_symlink(theTarget, theError) || fs::is_directory(theTarget, theError)) {
        ShowError(kDirectoryText, kDirectoryTitle, theName);
        return 0;
    }
    if (!fs::exists(theTarget, theError))
        return 1;
    if (ShowMessage(TextOf(kOverwriteText, theName), TextOf(kOverwriteTitle), kYesNoQuestion) != IDYES)
        return 0;
    // The old file stays until the new content is complete, and is then replaced whole.
    theReplace = true;
    return 1;
}

bool zDetachDialog::WriteEntry(zItem& theDocument, const zAttachmentFileSpec& theEntry, const fs::path& theDestination,
                               bool theReplace)
{
    // The export writes where the spec's path says: the entry's own name in the chosen directory.
    const std::string theDirectory = Utf8ToCp1252((theDestination / "").string());
    zAttachmentFileSpec theTarget(theEntry);
    theTarget.SetText(theDirectory);
    theTarget.SetPath(theDirectory + std::string(theEntry.GetNameString().View()));
    try {
        if (!theReplace)
            return theDocument.ExportFileSpec(theTarget);
        // Replacing goes to the pod itself, whose export takes Existing::Replace. thePod stays in
        // scope for the whole export because theContent comes from it; without a zPod the plain
        // export is used.
        zItemLocker thePod(theDocument.GetzOID(), theTarget.GetPodPart());
        auto* theContent = thePod.GetPtrAs<zPod>();
        if (!theContent)
            return theDocument.ExportFileSpec(theTarget);
        return theContent->ExportToFileSpec(theTarget, zPod::Existing::Replace);
    } catch (const xKesGeneral& theError) {
        // An xKesGeneral reports itself, while other cErrors get the general box; both end in
        // false.
        theError.Report();
    } catch (const cError&) {
        ShowError(kUnableText, kUnableTitle, theEntry.GetNameString().View());
    }
    return false;
}

int zDetachDialog::Run()
{
    // Without a cursor the list stays empty and Detach does nothing.
    std::unique_ptr<zPointerListIterator> theCursor = myDocument.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    cFileDialog theDialog(myOwner, cFileDialog::Mode::Directory, kTemplateId);
    // Declared after theDialog, so it is destroyed first, together with a pause timer that still
    // refers to the dialog.
    cDetachHook theHook(myDocument, std::move(theCursor));
    theDialog.SetHook(&theHook);
    myEndCode = theDialog.RunModal() == 2 ? 2 : 3;
    return myEndCode;
}
