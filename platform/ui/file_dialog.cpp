/*
 * Runs a file or directory chooser over std::filesystem. Control notices and posted commands
 * arrive in HandleCommand, which turns them into a control id and a notification for ControlEvent;
 * the focus handler calls ControlEvent directly. There the hook is asked first, and then the
 * dialog lists a directory, changes the name or ends the run. File names are converted between
 * UTF-8 paths and the code page 1252 texts of the controls. Since a hook may end or destroy the
 * dialog, its handle is looked up again after OnCommand and OnFileNameOK.
 */
#include "platform/ui/file_dialog.h"

#include "platform/core/codepage.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/control.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/postable.h"
#include "platform/ui/push_button.h"
#include "platform/ui/static_text.h"
#include "platform/ui/view_peer.h"

#include <QApplication>

#include <algorithm>
#include <system_error>

namespace {

std::string ToName(const std::filesystem::path& thePath)
{
    return Utf8ToCp1252(thePath.filename().string());
}

std::filesystem::path FromName(std::string_view theName)
{
    return std::filesystem::path(Cp1252ToUtf8(theName));
}

bool HasWildcard(std::string_view theText)
{
    return theText.find_first_of("*?") != std::string_view::npos;
}

// "*" and "?" patterns, without regard to case; "*.*" also takes names without a dot.
bool Matches(std::string_view thePattern, std::string_view theName)
{
    if (thePattern == "*.*")
        return true;
    // p and n walk the pattern and the name. theStar is the last "*" passed, and theMark is where
    // the text after that star is being tried.
    size_t p = 0, n = 0, theStar = std::string_view::npos, theMark = 0;
    while (n < theName.size()) {
        if (p < thePattern.size() && (thePattern[p] == '?' || Cp1252ToLower(static_cast<uint8_t>(thePattern[p]))
                                                                 == Cp1252ToLower(static_cast<uint8_t>(theName[n])))) {
            ++p, ++n;
        } else if (p < thePattern.size() && thePattern[p] == '*') {
            // The star takes no characters at first; a later mismatch makes it take more.
            theStar = p++;
            theMark = n;
        } else if (theStar != std::string_view::npos) {
            // A mismatch after a star lets the star take one more character and tries again just
            // behind it. For "*.txt" and "a.b.txt" the star first holds "a", fails at "b" against
            // "t", and grows until it holds "a.b".
            p = theStar + 1;
            n = ++theMark;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can stand for nothing, may be left in the pattern.
    while (p < thePattern.size() && thePattern[p] == '*')
        ++p;
    return p == thePattern.size();
}

// Cuts at ";" and at spaces and drops empty pieces: "*.c; *.h" gives "*.c" and "*.h", and a blank
// text gives an empty list.
std::vector<std::string> SplitPatterns(std::string_view theText)
{
    std::vector<std::string> thePatterns;
    size_t theStart = 0;
    while (theStart <= theText.size()) {
        size_t theEnd = theText.find_first_of("; ", theStart);
        if (theEnd == std::string_view::npos)
            theEnd = theText.size();
        if (theEnd > theStart)
            thePatterns.emplace_back(theText.substr(theStart, theEnd - theStart));
        theStart = theEnd + 1;
    }
    return thePatterns;
}

// Runs a control command of the dialog after the current message.
class cPostedControlCommand : public cPostable {
public:
    cPostedControlCommand(uint16_t theDialog, uint16_t theControl, uint16_t theNotification)
        : myDialog(theDialog), myControl(theControl), myNotification(theNotification) {}
    int HandlePosted() override
    {
        // The dialog is found again by its handle, because it may have ended or been destroyed
        // since the post; the command is then dropped.
        if (auto* theDialog = dynamic_cast<cFileDialog*>(cView::FromHandle(myDialog)); theDialog && !theDialog->IsEnded())
            theDialog->HandleCommand(myControl, theDialog->FindSubview(myControl), myNotification | kPosted);
        return 1;
    }
    // Shares one word with the notification, whose named values run from 0 to 5, so HandleCommand
    // can mask the bit off and get the notification back.
    static constexpr uint16_t kPosted = 0x8000;
private:
    uint16_t myDialog;
    uint16_t myControl;
    uint16_t myNotification;
};

constexpr uint16_t kPostedFlag = cPostedControlCommand::kPosted;

}   // namespace

cFileDialog::cFileDialog(cBureaucrat* theOwner, Mode theMode, uint16_t theTemplateId)
    : cDialogBox(theOwner, theTemplateId,
                 theMode == Mode::Save ? "Save As" : theMode == Mode::Directory ? "Choose Directory" : "Open",
                 cRect(kDefaultPosition, kDefaultPosition, kDefaultPosition + 420, kDefaultPosition + 300)),
      myMode(theMode)
{
    // The working directory of the process is the starting place until SetInitialDirectory or
    // ChangeDirectory replaces it.
    myDirectory = std::filesystem::current_path();
    // The controls are made already here because SetFilters and SetFileName write into them before
    // RunModal.
    if (theTemplateId == 0)
        BuildDefaultLayout();
    ConnectControls();
}

cFileDialog::~cFileDialog() = default;

// No pointer to a control is kept: the other methods look each one up by its id, which works the
// same way for the controls of a template.
void cFileDialog::BuildDefaultLayout()
{
    bool isDirectory = myMode == Mode::Directory;
    new cStaticText(this, cRect(10, 8, 200, 24), isDirectory ? "Directory:" : "File &name:");
    auto* theName = new cEditControl(this, cRect(10, 26, 200, 48), kFileNameId, {}, 255);
    auto* theFiles = new cListBox(this, cRect(10, 54, 200, 200), kFileListId, myMode == Mode::OpenMultiple ? LBS_EXTENDEDSEL : 0);
    new cStaticText(this, cRect(212, 8, 330, 24), "&Directories:");
    new cDrawText(this, cRect(212, 26, 410, 48), {}, kCurrentDirectoryId);
    new cListBox(this, cRect(212, 54, 410, 200), kDirectoryListId);
    auto* theTypesLabel = new cStaticText(this, cRect(10, 206, 200, 222), "List files of &type:");
    auto* theTypes = new cComboBox(this, cRect(10, 224, 200, 248), kFileTypesId, CBS_DROPDOWNLIST);
    new cStaticText(this, cRect(212, 206, 330, 222), "Dri&ves:");
    auto* theDrives = new cComboBox(this, cRect(212, 224, 410, 248), kDrivesId, CBS_DROPDOWNLIST);
    theDrives->AddString("/");
    theDrives->SetCurrent(0);
    new cPushButton(this, cRect(230, 262, 310, 290), "OK", kOkId, true);
    new cPushButton(this, cRect(320, 262, 400, 290), "Cancel", kCancelId);
    // The name, file and type controls are made in Directory mode too and only hidden, so a lookup
    // by id still finds them.
    if (isDirectory) {
        theName->Hide();
        theFiles->Hide();
        theTypesLabel->Hide();
        theTypes->Hide();
    }
}

void cFileDialog::ConnectControls()
{
    // The hook hears of the focus moving between the dialog's controls.
    uint16_t theHandle = GetHandle();
    // The dialog's widget is the context of the connection, so Qt drops the connection when the
    // widget is destroyed. The lambda keeps only the handle and looks the dialog up at each focus
    // change.
    QObject::connect(qApp, &QApplication::focusChanged, GetPeer()->GetWidget(), [theHandle](QWidget* theOld, QWidget* theNow) {
        cApplication::Guarded([&] {
            auto* theDialog = dynamic_cast<cFileDialog*>(cView::FromHandle(theHandle));
            if (!theDialog || !theDialog->IsRunning())
                return;
            // Null for no widget, for a view outside this dialog and for a view that is no
            // control.
            auto theControlOf = [theDialog](QWidget* w) {
                cView* theView = w ? cViewPeer::ViewOf(w) : nullptr;
                return theView && theDialog->IsChild(theView) ? dynamic_cast<cControl*>(theView) : nullptr;
            };
            cControl* theLost = theControlOf(theOld);
            cControl* theGained = theControlOf(theNow);
            // Covers a move inside one control, and a move wholly outside the dialog, where both
            // are null.
            if (theLost == theGained)
                return;
            uint16_t theGainedId = theGained ? theGained->GetId() : 0;
            if (theLost)
                theDialog->ControlEvent(theLost->GetId(), FocusLost);
            // The hook may have closed the dialog during FocusLost, so the handle is tested before
            // the second event. The id was read beforehand, so theGained is not touched after that
            // call.
            if (theGainedId && cView::FromHandle(theHandle))
                theDialog->ControlEvent(theGainedId, FocusGained);
        });
    });
}

void cFileDialog::SetTitle(std::string_view theTitle)
{
    cDialogBox::SetTitle(theTitle);
}

void cFileDialog::SetFilters(std::vector<std::pair<cDynString, cDynString>> theFilters, uint32_t theIndex)
{
    myFilters = std::move(theFilters);
    // An index past the end falls back to the first filter. Without filters the index is 0, which
    // is still not below the size, so CurrentPatterns goes on to "*.*".
    myFilterIndex = theIndex < myFilters.size() ? theIndex : 0;
    if (cComboBox* theTypes = GetComboBox(kFileTypesId)) {
        theTypes->Empty();
        for (const auto& theFilter : myFilters)
            theTypes->AddString(theFilter.first.View());
        theTypes->SetCurrent(static_cast<int32_t>(myFilterIndex));
    }
}

// Sets the starting place only; nothing is listed until a refresh. An empty path, or one that is
// no directory, leaves the earlier place in force.
void cFileDialog::SetInitialDirectory(const std::filesystem::path& theDirectory)
{
    std::error_code theError;
    if (!theDirectory.empty() && std::filesystem::is_directory(theDirectory, theError))
        myDirectory = std::filesystem::weakly_canonical(theDirectory, theError);
}

void cFileDialog::SetFileName(std::string_view theName)
{
    // Remembered apart from the control, because RunModal puts a pattern into the field only when
    // no starting name was given.
    myInitialName = theName;
    SetControlText(kFileNameId, theName);
}

// Wildcards typed into the name field win over the chosen filter, and "*.*" serves when there is
// no filter. A filter with a blank pattern text gives an empty list, so a caller must test for
// that before taking the front.
std::vector<std::string> cFileDialog::CurrentPatterns() const
{
    cDynString theName;
    GetControlText(kFileNameId, theName);
    theName.Trim();
    if (HasWildcard(theName.View()))
        return SplitPatterns(theName.View());
    if (myFilterIndex < myFilters.size())
        return SplitPatterns(myFilters[myFilterIndex].second.View());
    return {"*.*"};
}

int cFileDialog::RunModal()
{
    if (myInitialName.IsEmpty() && myMode != Mode::Directory) {
        std::vector<std::string> thePatterns = CurrentPatterns();
        SetControlText(kFileNameId, thePatterns.empty() ? "*.*" : thePatterns.front());
    }
    // A template's drives box comes empty; this system has the one root.
    if (cComboBox* theDrives = GetComboBox(kDrivesId); theDrives && theDrives->GetCount() == 0) {
        theDrives->AddString("/");
        theDrives->SetCurrent(0);
    }
    // The lists are filled before OnInitDialog, so the hook finds them complete and can still
    // change them before the run.
    Refresh();
    if (myHook)
        myHook->OnInitDialog(*this);
    return cDialogBox::RunModal();
}

// A path that is no directory is ignored: the current directory and the lists stay as they are.
void cFileDialog::ChangeDirectory(const std::filesystem::path& theDirectory)
{
    std::error_code theError;
    if (!std::filesystem::is_directory(theDirectory, theError))
        return;
    std::filesystem::path theCanonical = std::filesystem::weakly_canonical(theDirectory, theError);
    // Resolving links and ".." leaves plain components, which the directory list shows one to a
    // row. When that fails the path is used as given.
    myDirectory = theError ? theDirectory : theCanonical;
    Refresh();
}

// Rebuilds the path display and both lists from myDirectory. Files must match a current pattern,
// subdirectories need not, and names starting with "." are left out of both lists.
void cFileDialog::Refresh()
{
    SetControlText(kCurrentDirectoryId, Utf8ToCp1252(myDirectory.string()));
    std::vector<std::string> theDirectories;
    std::vector<std::string> theFiles;
    std::vector<std::string> thePatterns = CurrentPatterns();
    std::error_code theError;
    // With the error code forms of the iterator, an unreadable directory or a failed step ends the
    // loop with the names read so far instead of throwing.
    for (std::filesystem::directory_iterator it(myDirectory, theError), theEnd; !theError && it != theEnd; it.increment(theError)) {
        std::string theName = ToName(it->path());
        if (theName.empty() || theName.front() == '.')
            continue;
        // A separate error code, so that one entry whose kind cannot be read does not end the
        // loop; such an entry is treated as a file.
        std::error_code theKindError;
        if (it->is_directory(theKindError))
            theDirectories.push_back(theName);
        else if (std::any_of(thePatterns.begin(), thePatterns.end(), [&](const std::string& p) { return Matches(p, theName); }))
            theFiles.push_back(theName);
    }
    // The iterator's order is unspecified, hence the sort. It goes by character code, so "Z" comes
    // before "a".
    std::sort(theDirectories.begin(), theDirectories.end());
    std::sort(theFiles.begin(), theFiles.end());

    if (cListBox* theList = GetListBox(kDirectoryListId)) {
        theList->Empty();
        // The path's components first (the root "/"), then the subdirectories.
        myComponentCount = 0;
        // For /usr/share the rows are "/", "usr" and "share", and myComponentCount becomes 3;
        // subdirectories start at row 3.
        for (const std::filesystem::path& thePart : myDirectory) {
            std::string theText = thePart == myDirectory.root_path() || thePart.string() == "/" ? "/" : Utf8ToCp1252(thePart.string());
            // An empty part, such as a trailing slash gives, gets no row and must not be counted.
            if (theText.empty())
                continue;
            theList->AddString(theText);
            ++myComponentCount;
        }
        for (const std::string& theName : theDirectories)
            theList->AddString(theName);
        // Selects the last component, which is the current directory itself. OnOk relies on this
        // to tell whether the user has picked another one.
        theList->SelectRow(static_cast<int32_t>(myComponentCount) - 1);
    }
    if (cListBox* theList = GetListBox(kFileListId)) {
        theList->Empty();
        for (const std::string& theName : theFiles)
            theList->AddString(theName);
    }
}

void cFileDialog::PostControlCommand(uint16_t theControlId, uint16_t theNotification)
{
    // Without a current application the command is dropped.
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->PostLater(new cPostedControlCommand(GetHandle(), theControlId, theNotification));
}

// A posted command has a control id in theCommand and its notification in theWord. A child control
// instead sends either its own id or a notice code, which is translated here. The rest is
// addressed to the dialog itself, and what it does not know goes to the base class.
int cFileDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    auto* theControl = dynamic_cast<cControl*>(theArgument);
    if (theControl && IsChild(theControl)) {
        if (theWord & kPostedFlag) {
            ControlEvent(theCommand, static_cast<uint16_t>(theWord & ~kPostedFlag));
            return 1;
        }
        uint16_t theId = theControl->GetId();
        uint16_t theNotification = Clicked;
        // A control that sends its own id counts as clicked; any other value is taken as a notice
        // code.
        if (theCommand != theId) {
            switch (theCommand) {
            case kNotifyTextChanged:
            case kNotifyListTextEdited: theNotification = TextChanged; break;
            case kNotifySelectionChanged: theNotification = SelectionChanged; break;
            case kNotifyDoubleClick: theNotification = DoubleClicked; break;
            // Other notices of a child control end here with 0 and reach neither the hook nor the
            // base class.
            default: return 0;
            }
        }
        ControlEvent(theId, theNotification);
        return 1;
    }
    // Commands sent to the dialog itself: the common dialog's numbering (1 OK, 2 Cancel), and the
    // library's Cancel (3) from Escape and the close box.
    if (theWord & kPostedFlag) {
        // Reached by a posted command whose id belongs to no child control; the hook still hears
        // of it.
        ControlEvent(theCommand, static_cast<uint16_t>(theWord & ~kPostedFlag));
        return 1;
    }
    if (theCommand == kOkId || theCommand == kCancelId) {
        ControlEvent(theCommand, Clicked);
        return 1;
    }
    if (theCommand == kCmdCancel) {
        // Reported under the Cancel button's id, so the hook and the cancel branch see one kind of
        // cancel.
        ControlEvent(kCancelId, Clicked);
        return 1;
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}

void cFileDialog::ControlEvent(uint16_t theControlId, uint16_t theNotification)
{
    // Read before the hook runs, because this object may be gone afterwards.
    uint16_t theHandle = GetHandle();
    if (myHook && myHook->OnCommand(*this, theControlId, theNotification))
        return;
    // The handle is tested first, so that IsEnded is not called on a destroyed dialog.
    if (!cView::FromHandle(theHandle) || IsEnded())
        return;
    switch (theControlId) {
    case kOkId:
        if (theNotification == Clicked)
            OnOk();
        break;
    case kCancelId:
        if (theNotification == Clicked) {
            // Emptied so that GetPath and GetPaths answer nothing after a cancel. The hook's OnEnd
            // comes before EndDialog and already sees the empty choice.
            myChosen.clear();
            if (myHook)
                myHook->OnEnd(*this, false);
            EndDialog(kCmdCancel);
        }
        break;
    case kDirectoryListId:
        if (theNotification == DoubleClicked)
            if (cListBox* theList = GetListBox(kDirectoryListId))
                OnDirectoryChosen(theList->GetSelectedIndex());
        break;
    case kFileListId:
        if (theNotification == SelectionChanged) {
            cListBox* theList = GetListBox(kFileListId);
            cDynString theNames;
            // Selected rows "a.txt" and "b.txt" become "a.txt b.txt", which OnOk cuts at the
            // spaces again in OpenMultiple mode.
            for (int32_t theRow : theList->GetSelectedLines()) {
                if (!theNames.IsEmpty())
                    theNames += ' ';
                theNames += theList->GetTextAt(theRow);
            }
            // With nothing selected the field keeps the text it has.
            if (!theNames.IsEmpty())
                SetControlText(kFileNameId, theNames.View());
        } else if (theNotification == DoubleClicked) {
            // OnOk reads the name field and not the list, so this relies on the selection having
            // put the name there.
            OnOk();
        }
        break;
    case kFileTypesId:
        if (theNotification == SelectionChanged)
            if (cComboBox* theTypes = GetComboBox(kFileTypesId); theTypes && theTypes->GetCurrent() >= 0) {
                myFilterIndex = static_cast<uint32_t>(theTypes->GetCurrent());
                // Must come before Refresh: CurrentPatterns prefers wildcards in the name field,
                // so a pattern left there from the previous type would still decide which files
                // are listed.
                if (myFilterIndex < myFilters.size())
                    SetControlText(kFileNameId, myFilters[myFilterIndex].second.View());
                Refresh();
            }
        break;
    default:
        break;
    }
}

void cFileDialog::OnDirectoryChosen(int32_t theIndex)
{
    cListBox* theList = GetListBox(kDirectoryListId);
    if (!theList || theIndex < 0 || theIndex >= theList->GetCount())
        return;
    // Joining rows 0 to theIndex gives that directory on the path: with "/", "usr" and "share",
    // row 1 gives /usr. The path is complete before ChangeDirectory is called, whose refresh
    // empties the list the names come from.
    if (static_cast<uint32_t>(theIndex) < myComponentCount) {
        std::filesystem::path thePath;
        for (int32_t i = 0; i <= theIndex; ++i)
            thePath /= FromName(theList->GetTextAt(i).View());
        ChangeDirectory(thePath);
    } else {
        // Rows from myComponentCount on are subdirectories, so the name is added to the current
        // directory.
        ChangeDirectory(myDirectory / FromName(theList->GetTextAt(theIndex).View()));
    }
}

void cFileDialog::OnOk()
{
    // Directory mode needs no file name: the directory being shown is the answer.
    if (myMode == Mode::Directory) {
        AcceptChoice({myDirectory});
        return;
    }
    cDynString theText;
    GetControlText(kFileNameId, theText);
    theText.Trim();
    // A directory picked in the list and not yet opened is opened first, as the common dialog does.
    cListBox* theDirectories = GetListBox(kDirectoryListId);
    int32_t theSelected = theDirectories ? theDirectories->GetSelectedIndex() : cListBox::kNone;
    // The current directory sits in row myComponentCount - 1. With three components, row 2 is
    // therefore no other directory, while rows 0, 1 and 3 are.
    bool isOtherDirectory = theSelected >= 0 && static_cast<uint32_t>(theSelected) + 1 != myComponentCount;
    // Without a plain name nothing can be chosen yet, so OK opens the picked directory or lists
    // the files again with the pattern in the field.
    if (theText.IsEmpty() || HasWildcard(theText.View())) {
        if (isOtherDirectory)
            OnDirectoryChosen(theSelected);
        else
            Refresh();
        return;
    }
    std::vector<std::filesystem::path> thePaths;
    // These are views into theText, which must stay unchanged until the loop below has made paths
    // of them.
    std::vector<std::string_view> theNames;
    if (myMode == Mode::OpenMultiple)
        theNames = cString::Tokens(theText.View(), " ");
    else
        theNames.push_back(theText.View());
    for (std::string_view theName : theNames) {
        std::filesystem::path thePath = FromName(theName);
        // A relative name is taken from the directory shown, not from the working directory of the
        // process.
        thePaths.push_back(thePath.is_absolute() ? thePath : myDirectory / thePath);
    }
    std::error_code theError;
    if (thePaths.size() == 1 && std::filesystem::is_directory(thePaths.front(), theError)) {
        ChangeDirectory(thePaths.front());
        // The field still holds the directory's name, which has no wildcard at this point, so the
        // patterns come from the chosen filter and the first one replaces the name.
        std::vector<std::string> thePatterns = CurrentPatterns();
        SetControlText(kFileNameId, thePatterns.empty() ? "*.*" : thePatterns.front());
        return;
    }
    // Existence is not tested here, so a new name passes too; OnFileNameOK is where a hook can
    // refuse it.
    AcceptChoice(std::move(thePaths));
}

bool cFileDialog::AcceptChoice(std::vector<std::filesystem::path> thePaths)
{
    // Stored before the hook is asked, since the hook reads the choice through GetPath and
    // GetPaths.
    myChosen = std::move(thePaths);
    // The hook may refuse the name: the dialog stays open.
    uint16_t theHandle = GetHandle();
    if (myHook && myHook->OnFileNameOK(*this)) {
        // A refused choice must not be reported while the dialog goes on.
        myChosen.clear();
        return false;
    }
    // The hook may have ended or destroyed the dialog itself; then neither OnEnd nor EndDialog is
    // called from here.
    if (!cView::FromHandle(theHandle) || IsEnded())
        return false;
    if (myHook)
        myHook->OnEnd(*this, true);
    EndDialog(kCmdOK);
    return true;
}

// Empty before a choice and after a cancel or a refusal; with several files it is the first one.
std::filesystem::path cFileDialog::GetPath() const
{
    return myChosen.empty() ? std::filesystem::path() : myChosen.front();
}

std::vector<std::filesystem::path> cFileDialog::GetPaths() const
{
    return myChosen;
}
