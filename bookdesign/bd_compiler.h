#pragma once
// zBDCompiler: the glue between the book-design compiler (the module "pancomp.dll") and the
// object store. A compile runs the compiler over one source, turns its symbol table into the
// design's styles and its viewer table into the design's layouts, checks the layouts' geometry and
// files the result as a zBDItem. The design is built in a scratch item first: a source with errors
// leaves an existing design as it was and creates none.
//
// Errors of the compiler come back as one text, "File <path>:" and a line per error, raised as
// xBDParseError (13128). Every book-design exception is shown once and reaches the caller marked
// as shown (its spare word set).

#include "bookdesign/book_design_id.h"
#include "bookdesign/forward.h"
#include "platform/bdlc/bdl_entries.h"
#include "platform/frame/library.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cBureaucrat;
class cString;
class zOID;

class zBDCompiler : public cLibrary {
    OV_CLASS(zBDCompiler, cLibrary)

    static constexpr const char* kProgramName = "bdlc";
    static constexpr uint16_t kCRITERIA = 329, kSUPERVISOR = 337, kITEMVIEWPORT = 355, kNAVIGATOR = 362,
                              kVALUELIMITPROP = 366, kVALUE = 492;

    struct BuiltInDesign {
        uint16_t myNumber;
        const char* myFileName;
        const char* myName;
    };
    // The design that ships without a row in the built-in table.
    static constexpr BuiltInDesign kADIDesign = {34, "adi.bdl", "adi.bdl"};

    // Finds the module and every entry (xModuleNotFound, xEntryNotFound) and hands the module
    // the callbacks.
    zBDCompiler();
    ~zBDCompiler() override;

    // Compiles the source at theFileName into the design theID points at: a new design when theID
    // is null (nothing is answered) or points at the null id (the new id is written there), else
    // the design of that id, created when the store lacks it. A source that cannot be opened is
    // asked for in the file dialog (titled theOpenMessage) when theOwner is given; one that still
    // cannot be opened compiles nothing. Failures are shown, then raised.
    void Compile(std::string_view theFileName, std::string_view theOpenMessage, zOID* theID,
                 cBureaucrat* theOwner = nullptr);
    // Compiles built-in design theDesign from its source in the book-design directory into its
    // global id; xBDBookDesignNotFound (13124) for a number without a source.
    void CompileDesign(const zBookDesignID& theDesign, cBureaucrat* theOwner = nullptr);
    // Compiles every design the program ships from its source in theSources into its global id:
    // each row of the built-in table, then kADIDesign. A design whose compile raises is named to
    // theFailure (after its box), and the others are compiled all the same.
    void CompileShippedDesigns(std::string_view theSources,
                               const std::function<void(uint16_t theNumber, const char* theWhat)>& theFailure);

    static bool LookupBuiltInDesign(const zBookDesignID& theDesign, std::string& theFileName, std::string& theDesignName,
                                    zOID& theDesignzOID);
    static bool IsBuiltInDesign(const zBookDesignID& theDesign);
    static std::span<const BuiltInDesign> GetBuiltInDesigns();
    // The rows of the built-in table, then kADIDesign: every design the program ships.
    static std::vector<BuiltInDesign> GetShippedDesigns();
    // The directory of the sources: [EDITORIAL] bookDesignPath with a '/' appended unless it ends
    // in '/' or '\' (empty stays empty); without the setting, the sources installed with the
    // program (FindInstalledSources), else the program's directory.
    static void GetBookDesignPath(cString& thePath);
    // The directory, ending in '/', of the design sources installed with theProgram:
    // <prefix>/share/orvane/bookdesigns for <prefix>/bin/orvane, or bookdesigns/ of the build tree
    // for <build>/programs/orvane; empty when neither holds a source.
    static std::string FindInstalledSources(const std::filesystem::path& theProgram);
    // The title of a design compiled from thePath: the last path component up to its first dot,
    // then ".bditem".
    static std::string TitleFromPath(std::string_view thePath);

    // The two report callbacks, public for the compiler's table.
    static int ReportError(const char* theMessage);
    static void ReportWarning(const char* theMessage, const char* theDetail);

private:
    void CompileFile(std::string_view thePath, zBDItem& theItem);
    void BuildItem(zBDItem& theItem);
    uint16_t BuildLayouts(zBDItem& theItem, uint16_t theDepth, zBDLayout* theLayout, uint16_t theParentIndex);
    void ConvertKeyValues(BDLCompiledKeyValue* theValues, uint16_t theCount, zBDElem& theElement,
                          const BDLViewerEntry* theViewers, uint16_t theViewerCount, uint16_t theBaseIndex);
    bool FindViewerByName(const char* theName, uint16_t theParent, uint16_t theDepth, uint32_t& thePosition) const;
    static void EnsureDesignFolders();
    // Files theBuilt under theID: creates the design when the store lacks it, then replaces its
    // styles and layouts.
    static void StoreDesign(const zBDItem& theBuilt, const zOID& theID, std::string_view thePath);
    static void FileDesign(const zBDItem& theBuilt, const zOID& theID, std::string_view thePath);
    void CleanUp();

    BDLVoidEntry myUnInit;
    BDLIntEntry myInit;
    BDLFileSetEntry myRestart;
    BDLIntEntry myParse;
    BDLCountGetEntry myViewerCountGet;
    BDLCountSetEntry myViewerCountSet;
    BDLIntEntry myLineGet;
    BDLLineSetEntry myLineSet;
    BDLSymbolTableGetEntry mySymbolTableGet;
    BDLSymbolTableSetEntry mySymbolTableSet;
    BDLViewerTableGetEntry myViewerTableGet;
    BDLViewerTableSetEntry myViewerTableSet;
    BDLTextGetEntry myTextGet;
    BDLTextSetEntry myTextSet;
    BDLFileGetEntry myInputGet;
    BDLFileSetEntry myInputSet;

    bool myIsInitialised = false;
    uint16_t myBaseIndex = 0;
    uint16_t myBuiltElements = 0;
};
