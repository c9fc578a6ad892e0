/*
 * Runs a file dialog in which the user edits a list of attachments. Files and directories that are
 * added or removed change the list behind the caller's cursor at once, together with the list box
 * that shows it. A hook receives the dialog's events; it copies the entries at the start, drops
 * the copies on OK and puts them back when the dialog is left otherwise. List box and list must
 * keep the same order, because removal uses a row number as a position in the list. The control
 * used last decides what Add and Enter do.
 */
#include "shell/attach_dialog.h"

#include "items/attachment_file_spec.h"
#include "items/pointer_list.h"
#include "platform/core/codepage.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/control.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Given to the entry of an added directory, where the entry of a file gets 0.
constexpr uint16_t kDirectoryMark = 0x08;

// The text a list row shows for an entry: its file name, a directory's name with " [dir]".
std::string DisplayText(const zAttachmentFileSpec& theEntry, std::string_view theDirMark)
{
    std::string theText(theEntry.GetNameString().View());
    // A directory without a file name shows its full path, so that its row is not the bare mark.
    if (theEntry.IsDirectory()) {
        if (theText.empty())
            theText = std::string(theEntry.GetFullPath().View());
        theText += theDirMark;
    }
    return theText;
}

// The state and event handling of one run of the dialog. OnCommand returns 0 where the dialog is
// to go on with an event itself, as with a double click that opens a directory.
class cAttachHook : public cFileDialog::cHook {
public:
    // The cursor is kept by reference and must outlive the hook. The mark is copied into a string
    // because the cDynString it comes from is gone after this line.
    explicit cAttachHook(zPointerListIterator& theCursor)
        : myCursor(theCursor), myDirMark(cDynString::FromResource(zAttachDialog::kStringList, 0).View())
    {
    }

    void OnInitDialog(cFileDialog& theDialog) override
    {
        cListBox* theAttached = theDialog.GetListBox(zAttachDialog::kAttachedList);
        // Every entry shows, members too, so row k is entry k; the backup keeps copies.
        for (myCursor.First(); !myCursor.IsDone(); myCursor.Next()) {
            auto* theEntry = dynamic_cast<zAttachmentFileSpec*>(myCursor.GetCurrent());
            if (!theEntry)
                continue;
            if (theAttached)
                theAttached->AddString(DisplayText(*theEntry, myDirMark));
            // Copied even if there is no list box to fill, since Restore rebuilds the list from
            // these copies alone.
            myBackup.push_back(std::make_unique<zAttachmentFileSpec>(*theEntry));
        }
        // The dialog's own OK button is hidden but stays in use: OnEnter sends it clicks. Add and
        // Remove start disabled and go on with a selection.
        theDialog.ShowControl(cFileDialog::kFileTypesId, 0);
        theDialog.ShowControl(zAttachDialog::kEnterButton, 0);
        theDialog.ShowControl(cFileDialog::kOkId, 0);
        theDialog.EnableCommand(zAttachDialog::kAddButton, 0);
        theDialog.EnableCommand(zAttachDialog::kRemoveButton, 0);
    }

    // Refuses until kOkButton is clicked, so that a click which OnEnter sends to kOkId cannot end
    // the dialog with a file name.
    int OnFileNameOK(cFileDialog&) override { return myRefusesOk ? 1 : 0; }

    int OnCommand(cFileDialog& theDialog, uint16_t theId, uint16_t theNotification) override
    {
        using N = cFileDialog::Notification;
        switch (theId) {
        case cFileDialog::kFileNameId:
            if (theNotification == N::FocusGained) {
                // The focus test tells typing from a text set by code, such as the "*.*" that
                // OnDirectoryList writes into this field.
                AddOff(theDialog);
            } else if (theNotification == N::TextChanged && IsFocused(theDialog, theId)) {
                // Typing takes over from a chosen file: Enter then applies the text.
                if (cListBox* theFiles = theDialog.GetListBox(cFileDialog::kFileListId))
                    theFiles->ClearSelection();
                theDialog.EnableCommand(zAttachDialog::kAddButton, 0);
                myLastFocus = theId;
            }
            return 0;
        case cFileDialog::kFileListId:
            if (theNotification == N::FocusGained) {
                AddOff(theDialog);
            } else if (theNotification == N::SelectionChanged) {
                theDialog.EnableCommand(zAttachDialog::kAddButton, 1);
                // Set on a selection, not on the focus alone: passing through this list leaves
                // Enter with the control used before.
                myLastFocus = theId;
            } else if (theNotification == N::DoubleClicked) {
                // Must come before Add, which would otherwise add a directory if the directory
                // list was used last.
                myLastFocus = theId;
                Add(theDialog);
                return 1;
            }
            return 0;
        case cFileDialog::kDirectoryListId:
            return OnDirectoryList(theDialog, theNotification);
        case cFileDialog::kDrivesId:
            if (theNotification == N::FocusGained)
                AddOff(theDialog);
            return 0;
        case zAttachDialog::kAttachedList:
            if (theNotification == N::FocusGained) {
                AddOff(theDialog);
            } else if (theNotification == N::SelectionChanged) {
                theDialog.EnableCommand(zAttachDialog::kRemoveButton, 1);
                // OnEnter has no case for this list, so Enter does nothing after a row here was
                // chosen.
                myLastFocus = theId;
            } else if (theNotification == N::DoubleClicked) {
                Remove(theDialog);
                return 1;
            }
            return 0;
        case zAttachDialog::kEnterButton:
            if (theNotification == N::Clicked)
                OnEnter(theDialog);
            return 1;
        case zAttachDialog::kAddButton:
            if (theNotification == N::Clicked)
                Add(theDialog);
            return 1;
        case zAttachDialog::kRemoveButton:
            if (theNotification == N::Clicked)
                Remove(theDialog);
            return 1;
        case zAttachDialog::kOkButton:
            if (theNotification == N::Clicked) {
                // The edits are already in the list, so OK just drops the backup. The 2 is the
                // code that Run takes for OK.
                myRefusesOk = false;
                myBackup.clear();
                theDialog.EndDialog(2);
            }
            return 1;
        case cFileDialog::kCancelId:
            if (theNotification == N::Clicked)
                Restore();
            return 0;
        default:
            return 0;
        }
    }

    // The test of myRestored is needed after Cancel: Restore empties the backup, so a second call
    // would clear the list and put nothing back.
    void OnEnd(cFileDialog&, bool theIsChosen) override
    {
        // Escape and the window's close end the dialog as Cancel does.
        if (!theIsChosen && !myRestored)
            Restore();
    }

    // The list as it was, in its old order.
    void Restore()
    {
        // The list receives the backup copies, not the original objects, so a pointer to an entry
        // from before the dialog no longer refers to the list's entry. Next after each Insert
        // keeps the order.
        myCursor.DeleteAll();
        myCursor.First();
        for (auto& theEntry : myBackup) {
            myCursor.Insert(std::move(theEntry));
            myCursor.Next();
        }
        myBackup.clear();
        myRestored = true;
    }
    bool IsRestored() const { return myRestored; }

private:
    static bool IsFocused(const cFileDialog& theDialog, uint16_t theId)
    {
        cControl* theControl = theDialog.GetControl(theId);
        return theControl && theControl->HasFocus();
    }

    // Leaving the directory list for another control: a directory is no longer what Add adds.
    void AddOff(cFileDialog& theDialog)
    {
        // Relies on myLastFocus still naming the control used before, so handlers call this when
        // they gain the focus and set myLastFocus later.
        if (myLastFocus == cFileDialog::kDirectoryListId)
            theDialog.EnableCommand(zAttachDialog::kAddButton, 0);
    }

    int OnDirectoryList(cFileDialog& theDialog, uint16_t theNotification)
    {
        using N = cFileDialog::Notification;
        cListBox* theDirectories = theDialog.GetListBox(cFileDialog::kDirectoryListId);
        if (!theDirectories)
            return 0;
        switch (theNotification) {
        // Unlike in the file list, gaining the focus is enough here to make a directory what Add
        // and Enter act on.
        case N::FocusGained:
        case N::SelectionChanged:
            myDirectorySelection = theDirectories->GetSelectedIndex();
            // The pattern again, so that Enter opens the directory rather than naming a file.
            theDialog.SetControlText(cFileDialog::kFileNameId, "*.*");
            if (cListBox* theFiles = theDialog.GetListBox(cFileDialog::kFileListId))
                theFiles->ClearSelection();
            theDialog.EnableCommand(zAttachDialog::kAddButton, 1);
            myLastFocus = cFileDialog::kDirectoryListId;
            return 0;
        case N::DoubleClicked:
            // The dialog opens the directory; the selection of the new list is read afterwards.
            theDialog.PostControlCommand(cFileDialog::kDirectoryListId, N::SelectionChanged);
            return 0;
        case N::FocusLost:
            // The remembered row may be none, or past the end once the dialog lists another
            // directory with fewer rows.
            if (myDirectorySelection >= 0 && myDirectorySelection < theDirectories->GetCount())
                theDirectories->SelectRow(myDirectorySelection);
            return 0;
        default:
            return 0;
        }
    }

    // Enter goes to the hidden default button, and does what the last control used asks for: open
    // the chosen directory, apply the typed name or pattern (a name is refused, so the dialog
    // stays), or add the chosen files.
    void OnEnter(cFileDialog& theDialog)
    {
        switch (myLastFocus) {
        case cFileDialog::kDirectoryListId:
            // Posted before the click but handled after it, when the list already shows the opened
            // directory.
            theDialog.PostControlCommand(cFileDialog::kDirectoryListId, cFileDialog::SelectionChanged);
            theDialog.ControlEvent(cFileDialog::kOkId, cFileDialog::Clicked);
            break;
        case cFileDialog::kFileNameId:
            theDialog.ControlEvent(cFileDialog::kOkId, cFileDialog::Clicked);
            break;
        case cFileDialog::kFileListId:
            Add(theDialog);
            break;
        // Reached with 0, before any control was used, or with the attached list.
        default:
            break;
        }
    }

    void Append(std::unique_ptr<zAttachmentFileSpec> theEntry)
    {
        // A new entry goes to the end, to match the row that Add gives it in the list box.
        myCursor.ToEnd();
        myCursor.Insert(std::move(theEntry));
    }

    // Adds the chosen directory or the chosen files, depending on myLastFocus, each to the list
    // box and to the list.
    void Add(cFileDialog& theDialog)
    {
        cListBox* theAttached = theDialog.GetListBox(zAttachDialog::kAttachedList);
        const std::filesystem::path theDirectory = theDialog.GetDirectory();
        if (myLastFocus == cFileDialog::kDirectoryListId) {
            cListBox* theDirectories = theDialog.GetListBox(cFileDialog::kDirectoryListId);
            // A missing list box gives kNone, which has to be negative: the return below then
            // keeps theDirectories from being dereferenced as null.
            const int32_t theRow = theDirectories ? theDirectories->GetSelectedIndex() : cListBox::kNone;
            if (theRow < 0)
                return;
            const std::filesystem::path thePath = DirectoryOfRow(*theDirectories, theRow, theDirectory);
            // A root has no file name, so its whole path is shown: /home/work gives "work", but /
            // gives "/".
            cDynString theName(Utf8ToCp1252(thePath.filename().empty() ? thePath.string() : thePath.filename().string()));
            theName.Normalize();
            if (theAttached)
                theAttached->AddString(std::string(theName.View()) + myDirMark);
            Append(std::make_unique<zAttachmentFileSpec>(Utf8ToCp1252(thePath.string()), kDirectoryMark, 0, 0, 0));
        } else if (cListBox* theFiles = theDialog.GetListBox(cFileDialog::kFileListId)) {
            for (int32_t theRow : theFiles->GetSelectedLines()) {
                cDynString theName = theFiles->GetTextAt(theRow);
                theName.Normalize();
                if (theAttached)
                    theAttached->AddString(theName.View());
                // Appending an empty path adds a closing separator where there is none: /home/work
                // becomes /home/work/, and the name can follow directly. Only the directory part
                // is converted here.
                const std::string thePath = Utf8ToCp1252((theDirectory / "").string()) + std::string(theName.View());
                Append(std::make_unique<zAttachmentFileSpec>(thePath, 0, 0, 0, 0));
            }
            theFiles->ClearSelection();
        }
        // Comes before the focus moves, because the directory list enables Add again when it gains
        // the focus.
        theDialog.EnableCommand(zAttachDialog::kAddButton, 0);
        if (cControl* theLast = myLastFocus ? theDialog.GetControl(myLastFocus) : nullptr)
            theLast->TakeFocus();
    }

    // The directory a row of the directory list names: the components of the current path up to
    // the row, or a subdirectory of it.
    static std::filesystem::path DirectoryOfRow(const cListBox& theList, int32_t theRow, const std::filesystem::path& theCurrent)
    {
        // For /home/work the parts are /, home and work, so 3. With the rows "/", "home", "work"
        // and "letters", row 1 gives /home and row 3 gives /home/work/letters. The empty part
        // after a closing separator has no row and is not counted.
        int32_t theComponents = 0;
        for (const std::filesystem::path& thePart : theCurrent)
            if (!thePart.empty())
                ++theComponents;
        if (theRow >= theComponents)
            return theCurrent / theList.GetTextAt(theRow).Std();
        std::filesystem::path thePath;
        for (int32_t i = 0; i <= theRow; ++i)
            thePath /= theList.GetTextAt(i).Std();
        return thePath;
    }

    void Remove(cFileDialog& theDialog)
    {
        cListBox* theAttached = theDialog.GetListBox(zAttachDialog::kAttachedList);
        if (!theAttached)
            return;
        const std::vector<int32_t> theRows = theAttached->GetSelectedLines();
        for (size_t k = 0; k < theRows.size(); ++k) {
            // Each deletion moves the later rows up by one, so k is taken off: rows 1, 3 and 4 are
            // deleted at 1, 2 and 2. This needs the rows in ascending order.
            const int32_t theRow = theRows[k] - int32_t(k);
            theAttached->DeleteAt(theRow);
            // The same number serves the list box and the list, which is why both must change
            // together.
            myCursor.SetPosition(uint32_t(theRow));
            myCursor.DeleteCurrent();
        }
        theDialog.EnableCommand(zAttachDialog::kRemoveButton, 0);
        theAttached->TakeFocus();
    }

    zPointerListIterator& myCursor;
    std::string myDirMark;
    // Owns the copies; empty after OK and after Restore.
    std::vector<std::unique_ptr<zAttachmentFileSpec>> myBackup;
    bool myRefusesOk = true;
    bool myRestored = false;
    // Id of the control used last, 0 for none yet. Add, AddOff and OnEnter branch on it.
    uint16_t myLastFocus = 0;
    int32_t myDirectorySelection = 0;
};

}   // namespace

zAttachDialog::zAttachDialog(cBureaucrat* theOwner, zPointerListIterator& theCursor) : myOwner(theOwner), myCursor(theCursor) {}

// Returns 2 if the edits stand and 3 if the list was put back; the same code stays in myEndCode.
int zAttachDialog::Run()
{
    cFileDialog theDialog(myOwner, cFileDialog::Mode::OpenMultiple, kTemplateId);
    cAttachHook theHook(myCursor);
    theDialog.SetHook(&theHook);
    theDialog.SetFileName("*.*");
    const int theCode = theDialog.RunModal();
    // Only OK keeps the edits; every other way out has put the list back.
    myEndCode = theCode == 2 && !theHook.IsRestored() ? 2 : 3;
    if (myEndCode == 3 && !theHook.IsRestored())
        theHook.Restore();
    return myEndCode;
}
