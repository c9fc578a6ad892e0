/*
 * Lets the user pick a directory in the library's file dialog and stores the tidied path in the
 * caller's string. A hook hides the controls that matter only for files, and the string is written
 * only after the dialog has ended with 2.
 */
#include "shell/browse_preference_dialog.h"

#include "platform/core/string.h"
#include "platform/ui/file_dialog.h"

namespace {

class cBrowseDirectoryHook : public cFileDialog::cHook {
public:
    void OnInitDialog(cFileDialog& theDialog) override
    {
        theDialog.ShowControl(cFileDialog::kFileNameId, 0);
        theDialog.ShowControl(cFileDialog::kFileListId, 0);
    }
};

}   // namespace

int zBrowsePreferenceDialog::Run()
{
    cFileDialog theDialog(myOwner, cFileDialog::Mode::Directory);
    theDialog.SetTitle("Browse Directories");
    if (myDirectory->GetLength() != 0)
        theDialog.SetInitialDirectory(std::string(myDirectory->View()));
    cBrowseDirectoryHook theHook;
    theDialog.SetHook(&theHook);
    if (theDialog.RunModal() != 2)
        return 3;
    // The chooser answers a whole path: a root stays "/", and no separator is left at the end.
    *myDirectory = theDialog.GetPath().lexically_normal().string();
    // "/data/in/" has length 9 and is cut to 8, while a bare "/" fails the length test.
    if (myDirectory->GetLength() > 1 && myDirectory->View().back() == '/')
        myDirectory->Truncate(myDirectory->GetLength() - 1);
    myDirectory->Normalize();
    return 2;
}
