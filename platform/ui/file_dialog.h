#pragma once
// Our own file choosers in place of the common dialogs: open one file, open several, save, and
// choose a directory. The dialog has the common dialog's controls and ids (file name 1152, file
// list 1120, current directory 1088, directory list 1121, file types 1136, drives 1137, OK 1,
// Cancel 2) and can be built from a window template of the program that adds controls of its own.
// A hook takes the place of the common dialog's hook procedure: it sees the start, the commands of
// the controls, and the file-name question, which it may refuse to keep the dialog open.
//
// The directory list shows the components of the current directory (the root "/" first) and then
// its subdirectories; a double click opens one. OK with a pattern in the file name (wildcards)
// applies it; with a directory's name opens it; otherwise asks the hook and ends. RunModal answers
// 2 (chosen) or 3 (cancelled).

#include "platform/core/dyn_string.h"
#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

class cFileDialog : public cDialogBox {
    OV_CLASS(cFileDialog, cDialogBox)

    enum class Mode { Open, OpenMultiple, Save, Directory };

    static constexpr uint16_t kFileNameId = 1152;
    static constexpr uint16_t kFileListId = 1120;
    static constexpr uint16_t kCurrentDirectoryId = 1088;
    static constexpr uint16_t kDirectoryListId = 1121;
    static constexpr uint16_t kFileTypesId = 1136;
    static constexpr uint16_t kDrivesId = 1137;
    static constexpr uint16_t kOkId = 1;
    static constexpr uint16_t kCancelId = 2;

    // What happened to a control, as the hook hears it.
    enum Notification : uint16_t { Clicked = 0, FocusGained = 1, FocusLost = 2, TextChanged = 3, SelectionChanged = 4, DoubleClicked = 5 };

    class cHook {
    public:
        virtual ~cHook() = default;
        virtual void OnInitDialog(cFileDialog& theDialog) { (void)theDialog; }
        // Non-zero: handled, the dialog does nothing more with the command.
        virtual int OnCommand(cFileDialog& theDialog, uint16_t theControlId, uint16_t theNotification) { (void)theDialog; (void)theControlId; (void)theNotification; return 0; }
        // Non-zero refuses the name: the dialog stays open.
        virtual int OnFileNameOK(cFileDialog& theDialog) { (void)theDialog; return 0; }
        virtual void OnEnd(cFileDialog& theDialog, bool theIsChosen) { (void)theDialog; (void)theIsChosen; }
    };

    // theTemplateId 0: the built-in layout.
    cFileDialog(cBureaucrat* theOwner, Mode theMode, uint16_t theTemplateId = 0);
    ~cFileDialog() override;

    void SetTitle(std::string_view theTitle) override;
    // (description, patterns separated by ";"); the file types list shows the descriptions.
    void SetFilters(std::vector<std::pair<cDynString, cDynString>> theFilters, uint32_t theIndex = 0);
    void SetInitialDirectory(const std::filesystem::path& theDirectory);
    // The starting text of the file name ("*.*", "x", a proposed name).
    void SetFileName(std::string_view theName);
    void SetHook(cHook* theHook) { myHook = theHook; }   // not owned
    void SetCustomData(intptr_t theData) { myCustomData = theData; }
    intptr_t GetCustomData() const { return myCustomData; }

    // Shows the directory, tells the hook, runs; 2 when chosen, 3 when cancelled.
    int RunModal();
    // What a control's command does (the hook first); the dialog's own controls arrive here.
    void ControlEvent(uint16_t theControlId, uint16_t theNotification);

    // After the run (and for the hook during it).
    const std::filesystem::path& GetDirectory() const { return myDirectory; }
    std::filesystem::path GetPath() const;                 // the chosen file (the directory in Directory mode)
    std::vector<std::filesystem::path> GetPaths() const;   // every chosen file
    Mode GetMode() const { return myMode; }

    // What the common dialog does for its own controls, for hooks that send it commands.
    void ChangeDirectory(const std::filesystem::path& theDirectory);
    void Refresh();
    // Posts a control command (id, notification) to the dialog, handled after the current message.
    void PostControlCommand(uint16_t theControlId, uint16_t theNotification);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    void BuildDefaultLayout();
    void ConnectControls();
    void OnOk();
    void OnDirectoryChosen(int32_t theIndex);
    bool AcceptChoice(std::vector<std::filesystem::path> thePaths);
    std::vector<std::string> CurrentPatterns() const;

    Mode myMode;
    cHook* myHook = nullptr;
    intptr_t myCustomData = 0;
    std::vector<std::pair<cDynString, cDynString>> myFilters;
    uint32_t myFilterIndex = 0;
    std::filesystem::path myDirectory;
    cDynString myInitialName;
    std::vector<std::filesystem::path> myChosen;
    uint32_t myComponentCount = 0;   // rows of the directory list that are path components
};
