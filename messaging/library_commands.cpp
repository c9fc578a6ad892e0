// The library message's commands that ask the user: Download (the directory chooser and the price
// question) and List Files. A window file of messaging/: it sits with the windows' layer.

#include "messaging/library_msg.h"

#include "items/attribute_ids.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"
#include "platform/ui/static_text.h"
#include "shell/surcharge.h"

namespace {

// The directory chooser of Download: only the directories and their list show.
class cDownloadDirectoryHook : public cFileDialog::cHook {
public:
    void OnInitDialog(cFileDialog& theDialog) override
    {
        theDialog.ShowControl(cFileDialog::kFileNameId, 0);
        theDialog.ShowControl(cFileDialog::kFileListId, 0);
    }
};

} // namespace

// zDownloadDialog: asks where the package files go, starting in theDirectory; 2 with theDirectory
// the chosen one (no separator at its end, a root excepted), 3 when cancelled. The directory's case
// is kept: file names here are case-sensitive.
class zDownloadDialog {
public:
    zDownloadDialog(bool& theSaveFlag, cDynString& theDirectory, cBureaucrat* theParent)
        : mySaveFlag(theSaveFlag), myDirectory(theDirectory), myParent(theParent) {}

    int Run()
    {
        cFileDialog dialog(myParent, cFileDialog::Mode::Directory);
        dialog.SetTitle("Download");
        if (myDirectory.GetLength() != 0)
            dialog.SetInitialDirectory(myDirectory.Std());
        cDownloadDirectoryHook hook;
        dialog.SetHook(&hook);
        if (dialog.RunModal() != 2)
            return 3;
        std::string chosen = dialog.GetPath().lexically_normal().string();
        if (chosen.size() > 1 && chosen.back() == '/')
            chosen.pop_back();
        myDirectory = chosen;
        // The single-archive choice stays hidden and off: the files are always saved.
        mySaveFlag = true;
        return 2;
    }

private:
    bool& mySaveFlag;
    cDynString& myDirectory;
    cBureaucrat* myParent;
};

// zListFilesDialog: the download directory, the attached files by path, and Delete All while the
// last download is saved.
class zListFilesDialog : public cDialogBox {
    OV_CLASS(zListFilesDialog, cDialogBox)

    static constexpr uint16_t kTemplate = 9012;
    static constexpr uint16_t kDirectoryText = 9013;
    static constexpr uint16_t kFileList = 9014;
    static constexpr uint16_t kDeleteAll = 9015;

    zListFilesDialog(cBureaucrat* theParent, zLibraryMsg& theMessage) : cDialogBox(theParent, kTemplate), myMessage(theMessage)
    {
        if (auto* text = dynamic_cast<cStaticText*>(FindSubview(kDirectoryText)))
            text->SetText(theMessage.GetDownloadDirectory().View());
        if (auto* button = FindSubview(kDeleteAll))
            button->Enable(theMessage.HasLibFlag(zLibraryMsg::kSaved) ? 1 : 0);
        if (auto* list = dynamic_cast<cListBox*>(FindSubview(kFileList)))
            if (auto files = theMessage.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
                for (files->First(); !files->IsDone(); files->Next())
                    list->AddString(static_cast<zAttachmentFileSpec*>(files->GetCurrent())->GetFullPath().View());
        RunModal();
    }

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        if (theCommand != kDeleteAll)
            return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
        myMessage.DeleteDownloadedFiles();
        if (auto* text = dynamic_cast<cStaticText*>(FindSubview(kDirectoryText)))
            text->SetText("");
        if (auto* button = FindSubview(kDeleteAll))
            button->Enable(0);
        return 1;
    }

private:
    zLibraryMsg& myMessage;
};

void zLibraryMsg::DownloadFile(cObject* theParent)
{
    cDynString directory;
    if (cProfile* profile = GetAppProfile())
        profile->ProfileReadString("Preferences", "Download", directory);
    bool saveFiles = false;
    zDownloadDialog dialog(saveFiles, directory, dynamic_cast<cBureaucrat*>(theParent));
    if (dialog.Run() != 2)
        return;
    zCheckSurcharge price(GetzOID(), GetApplication(), 1);
    if (price.Confirm(zCheckSurcharge::kSingleMode) == 0)
        return;
    QueueDownload(directory.View(), saveFiles);
}

void zLibraryMsg::ListFiles(cObject* theParent)
{
    zListFilesDialog dialog(dynamic_cast<cBureaucrat*>(theParent), *this);
}
