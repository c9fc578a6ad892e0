#pragma once
// zCtrlzTool: the developer control tool of the design tools, made by their start-up object. Its
// commands (the design tools' Design menu) compile book-design sources into designs (a built-in
// design from its source in the book-design directory, any source picked in the file dialog, or
// the design whose link is on the clipboard), make sample documents with known designs in the
// Test Documents Folder, open the Book Design Folder and Home Base, and make query managers. The
// compile commands need the editor's compiler: without the editor they are disabled.

#include "items/oid.h"
#include "platform/ui/bureaucrat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cApplication;
class zDocumentSecondary;

class zCtrlzTool : public cBureaucrat {
    OV_CLASS(zCtrlzTool, cBureaucrat)

    enum Command : uint16_t {
        kMakeSampleDocuments = 8913, kCompileFromClipboard = 8923, kOpenBookDesignFolder = 8924,
        kCompileBookDesign = 8925, kMakeGraphicsDocument = 8926, kMakeQueryManager = 8927,
        kMakeHighlightsSample = 8928, kMakeArticleSample = 8929, kOpenHomeBase = 8930, kQueryManagerFolderArrived = 8933,
    };
    // The commands that the application gives this tool.
    static constexpr uint16_t kFirstCommand = 8912, kLastCommand = 8961;
    static constexpr uint16_t kNoDesignOnClipboard = 13210, kNoTestText = 13206, kEmptyTestTextPath = 13238,
                              kUnexpected = 13189;

    explicit zCtrlzTool(cApplication* theApplication);
    ~zCtrlzTool() override;
    static std::unique_ptr<cBureaucrat> Make(cApplication* theApplication);
    static zCtrlzTool* Get();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    void CompileBookDesign();
    void CompileFromClipboard();
    void OpenBookDesignFolder();
    void MakeSampleDocuments();
    void MakeGraphicsDocument();
    void MakeHighlightsSample();
    void MakeArticleSample();
    // theIsRetry 1 after the Query Manager Folder was asked for once already.
    uint16_t MakeQueryManager(uint16_t theIsRetry);

    // Home Base, the Book Design Folder and the Test Documents Folder are made when missing, and
    // the last is filed in Home Base once.
    void EnsureToolFolders();
    const zOID& GetToolFolder() const { return myToolFolder; }

private:
    // Compiles the source at thePath into theDesign (asking with theTitle where it is when it is
    // not there); what the compile shows is all that is shown.
    void CompileSource(std::string_view theTitle, const std::string& thePath, zOID theDesign);
    void CompileBuiltIn(uint16_t theCommand);
    // A new document of theClass in the tool folder, titled and with theDesign; null when none
    // could be made.
    zOID MakeDocument(uint16_t theClass, std::string_view theTitle, int32_t theDesign);
    // The text of theFileName (found through [EDITORIAL] TestTextPath, else asked for) as the
    // body's root element; the body stays empty when there is none.
    void LoadTestText(std::string_view theFileName, zDocumentSecondary& theBody);

    zOID myToolFolder;
};
