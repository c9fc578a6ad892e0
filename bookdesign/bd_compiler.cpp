/*
 * Turns book design sources into stored design items by driving a separately loaded compiler
 * module. Compile finds a readable source, CompileFile has the module parse it and BuildItem
 * converts the module's symbol and viewer tables into a scratch item, which StoreDesign and
 * FileDesign then copy into the object cache and list in the design folder. The module reports
 * back through plain function callbacks, so the current compiler, source path and error text are
 * kept in file-level variables and two compiles must not overlap. Failures travel as exceptions,
 * with CleanUp putting the module back to rest.
 */
#include "bookdesign/bd_compiler.h"

#include "bookdesign/bd_dictionaries.h"
#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_layout.h"
#include "bookdesign/geometry_check.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/core/dyn_string.h"
#include "platform/core/error.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/profile.h"
#include "platform/core/rect.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/show_message.h"
#include "store/object_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint16_t kInformationIcon = 0x40;
constexpr uint16_t kShownMark = 1;

// Numbers are looked up by value, not by position, and have gaps: 11 and 34 have no row. Several
// numbers share generic.bdl, which is then compiled once for each of them under its own id and
// name.
constexpr zBDCompiler::BuiltInDesign kBuiltInDesigns[] = {
    {3, "noteadd.bdl", "Add Note"},
    {4, "notebran.bdl", "Add Branch"},
    {5, "genitem.bdl", "Generic Item"},
    {6, "browser.bdl", "Folder"},
    {7, "generic.bdl", "Generic Doc"},
    {8, "generic.bdl", "Generic Article"},
    {9, "highlt.bdl", "Generic Highlights"},
    {10, "mailmsg.bdl", "Generic Mail"},
    {12, "discuss.bdl", "Generic Discussion"},
    {13, "note.bdl", "Generic Note"},
    {14, "gazetta.bdl", "Generic Periox"},
    {15, "generic.bdl", "Generic Quenta"},
    {16, "generic.bdl", "Generic Infobase"},
    {17, "generic.bdl", "Generic Archivex"},
    {18, "generic.bdl", "Generic Lexivor"},
    {19, "upload.bdl", "Upload Library"},
    {20, "download.bdl", "Download Library"},
    {21, "basiced.bdl", "Basic Editorial"},
    {22, "abbrowsr.bdl", "Address Book"},
    {23, "mdbrowsr.bdl", "Member Directory"},
    {24, "mbbrowsr.bdl", "MailBox Folder"},
    {25, "serf.bdl", "SERF Folder"},
    {26, "archive.bdl", "Archive Folder"},
    {27, "rfu2.bdl", "Reserved For Future Use #2"},
    {28, "testnv.bdl", "Name Value Viewer Test"},
    {29, "rfu4.bdl", "Obsolete: was rfu4 used for bdlogo.bdl"},
    {30, "bookd.bdl", "Book Design"},
    {31, "testgeom.bdl", "Geometry Test"},
    {32, "bdlogo.bdl", "Logo"},
    {33, "channels.bdl", "Channel Changer"},
    {35, "custfold.bdl", "Custom Folder"},
};

// The run's state: one compile at a time, reached by the compiler's callbacks.
zBDCompiler* theCompiler = nullptr;
std::string theSourcePath;
// Holds no value until the first error of a run. CompileFile goes by that, not by the parser's
// result, to tell whether the source compiled.
std::optional<std::string> theErrorText;

// The entries are matched to the fields of BDLCallbacks by position, so their order must follow
// that struct.
const BDLCallbacks kCallbacks = {
    &AttributeIDFromName, &CommandIDFromName, &StyleNumberFromName, &zBDCompiler::ReportError,
    &ObjectIDFromName,    &zBDCompiler::ReportWarning, &ItemIDFromTitle,
};

// Shows a book-design exception not shown yet under theCaption and marks it.
void ShowOnce(const xKesGeneral& theError, std::string_view theCaption, uint16_t theStyle)
{
    // The same exception object passes here twice when CompileFile rethrows it to Compile. The
    // mark left in its spare word keeps the second pass from showing another box. Exceptions that
    // are not xBDGeneral are not shown at all.
    auto* error = dynamic_cast<const xBDGeneral*>(&theError);
    if (!error || error->GetSpareWord() == kShownMark)
        return;
    cDynString text;
    error->AsText(text);
    ShowMessage(text.View(), theCaption, theStyle);
    const_cast<xBDGeneral*>(error)->SetSpareWord(kShownMark);
}

// Font families, item types and unit specs come from the compiler as tokens.
uint16_t FontFamilyFromToken(uint16_t theToken)
{
    // Each run of tokens maps onto a run of family numbers: 594 to 596 give 0 to 2, 597 to 603
    // give 4 to 10 (598 gives 5), 604 gives 1000, and 605 to 608 give 1040 to 1043. A value
    // outside these runs passes through unchanged.
    if (theToken >= 594 && theToken <= 596)
        return uint16_t(theToken - 594);
    if (theToken >= 597 && theToken <= 603)
        return uint16_t(theToken - 597 + 4);
    if (theToken == 604)
        return 1000;
    if (theToken >= 605 && theToken <= 608)
        return uint16_t(theToken - 605 + 1040);
    return theToken;
}

std::optional<uint16_t> ItemTypeFromToken(uint16_t theToken)
{
    // Indexed by token less 614, so the 17 entries cover 614 to 630 and the range test must come
    // before the lookup. The -1 entries, tokens 626 and 628, have no item type and give nullopt
    // like a token out of range.
    static constexpr int16_t kTypes[] = {2, 4, 8, 9, 10, 11, 57, 120, 59, 61, 65, 67, -1, 69, -1, 73, 77};
    if (theToken < 614 || theToken > 630 || kTypes[theToken - 614] < 0)
        return std::nullopt;
    return uint16_t(kTypes[theToken - 614]);
}

std::optional<int16_t> UnitSpecFromToken(uint16_t theToken)
{
    // Tokens 721 to 726 become 1 to 6, and 727 to 730 become -4 to -1. Zero is never produced, and
    // any other token gives nullopt, on which the caller leaves the key out.
    if (theToken >= 721 && theToken <= 726)
        return int16_t(theToken - 720);
    if (theToken >= 727 && theToken <= 730)
        return int16_t(theToken - 731);
    return std::nullopt;
}

// The element's key-values go through the typed setters, which refuse a value of the wrong C type.
void StoreCompiledValue(BDLCompiledKeyValue& theValue, zBDElem& theElement)
{
    const zBDKey key(theValue.key);
    BDLValueArea& area = theValue.value;
    // The value code says which member of the area is filled, so each case must read the member
    // that belongs to its code. A code with no case is dropped without a report.
    switch (theValue.valueCode) {
    case BDLValueCode::String:
    case 491:
        theElement.SetString(key, area.text ? area.text : "");
        break;
    case BDLValueCode::Signed: theElement.SetLong(key, area.i32); break;
    case BDLValueCode::Unsigned:
    case BDLValueCode::AttributeId:
    case BDLValueCode::StyleNumber: theElement.SetULong(key, area.u32); break;
    case BDLValueCode::Distance:
    case 508: theElement.SetDistance(key, area.i16); break;
    case BDLValueCode::UShort: theElement.SetUShort(key, area.u16); break;
    case BDLValueCode::Color: theElement.SetColor(key, uint8_t(area.u16)); break;
    case 298: case BDLValueCode::Flag: case BDLValueCode::Enumeration: case BDLValueCode::CommandId:
    case BDLValueCode::Criteria: case 575: case 582: case 583: case 584: case 585: case 586: case 587:
    case 589: case 590: case 592:
        theElement.SetShort(key, int16_t(area.u16));
        break;
    case BDLValueCode::FontFamilyToken: theElement.SetShort(key, int16_t(FontFamilyFromToken(area.u16))); break;
    case BDLValueCode::ItemTypeToken:
        if (auto type = ItemTypeFromToken(area.u16))
            theElement.SetShort(key, int16_t(*type));
        break;
    case BDLValueCode::UnitSpecToken:
        if (auto unit = UnitSpecFromToken(area.u16))
            theElement.SetShort(key, *unit);
        break;
    case BDLValueCode::Rectangle:
        theElement.SetRect(key, cRect(area.rect[0], area.rect[1], area.rect[2], area.rect[3]));
        break;
    case BDLValueCode::Binding:
        // Flagged whatever the format word holds: a string, list or id key would otherwise read
        // the attribute id as a pointer.
        if (area.binding.attribute >= 1 && area.binding.attribute <= 260)
            theElement.AddKeyValue(key, uint32_t(area.binding.attribute | uint32_t(area.binding.format) << 16), true);
        break;
    case BDLValueCode::Oid: {
        uint32_t halves[2];
        std::memcpy(halves, area.oid, sizeof halves);
        theElement.AddKeyValue(key, new zOID(zOID::FromHalves(halves[0], halves[1])), false);
        break;
    }
    case BDLValueCode::StringList: {
        cDynStringList list;
        for (uint16_t i = 0; i < area.list.count; ++i)
            list.Add(area.list.texts[i] ? area.list.texts[i] : "");
        // The pointer array is freed here, and the area is cleared so that the compiler's table
        // keeps neither the stale pointer nor its count. This is why the value is taken by
        // non-const reference, and converting the entry again would see an empty list.
        std::free(area.list.texts);
        std::memset(&area, 0, sizeof area);
        theElement.SetStringList(key, list);
        break;
    }
    default: break;
    }
}

} // namespace

zBDCompiler::zBDCompiler() : cLibrary(kBDLCompilerModule)
{
    // The callbacks are handed over before any other entry is fetched, so they are in place for
    // whatever the module does later. The rest are get and set functions for the module's own
    // variables, or its start, parse and stop calls.
    GetEntryAs<BDLSetCallbacksEntry>("_SetOVCallbacks")(&kCallbacks);
    myUnInit = GetEntryAs<BDLVoidEntry>("_unInitBDLC");
    myInit = GetEntryAs<BDLIntEntry>("_initBDLC");
    myRestart = GetEntryAs<BDLFileSetEntry>("_yyrestart");
    myParse = GetEntryAs<BDLIntEntry>("_yyparse");
    myViewerCountGet = GetEntryAs<BDLCountGetEntry>("_nViewersGet");
    myViewerCountSet = GetEntryAs<BDLCountSetEntry>("_nViewersSet");
    myLineGet = GetEntryAs<BDLIntEntry>("_linenoGet");
    myLineSet = GetEntryAs<BDLLineSetEntry>("_linenoSet");
    mySymbolTableGet = GetEntryAs<BDLSymbolTableGetEntry>("_symtabGet");
    mySymbolTableSet = GetEntryAs<BDLSymbolTableSetEntry>("_symtabSet");
    myViewerTableGet = GetEntryAs<BDLViewerTableGetEntry>("_viewertabGet");
    myViewerTableSet = GetEntryAs<BDLViewerTableSetEntry>("_viewertabSet");
    myTextGet = GetEntryAs<BDLTextGetEntry>("_yytextGet");
    myTextSet = GetEntryAs<BDLTextSetEntry>("_yytextSet");
    myInputGet = GetEntryAs<BDLFileGetEntry>("_yyinGet");
    myInputSet = GetEntryAs<BDLFileSetEntry>("_yyinSet");
}

zBDCompiler::~zBDCompiler()
{
    // Another compiler may have run a compile since and be the current one, so the pointer is
    // cleared only when it is this one.
    if (theCompiler == this)
        theCompiler = nullptr;
}

std::span<const zBDCompiler::BuiltInDesign> zBDCompiler::GetBuiltInDesigns() { return kBuiltInDesigns; }

std::vector<zBDCompiler::BuiltInDesign> zBDCompiler::GetShippedDesigns()
{
    std::vector<BuiltInDesign> designs(std::begin(kBuiltInDesigns), std::end(kBuiltInDesigns));
    // kADIDesign is kept out of kBuiltInDesigns, so LookupBuiltInDesign does not search it; it is
    // added here for CompileShippedDesigns.
    designs.push_back(kADIDesign);
    return designs;
}

bool zBDCompiler::LookupBuiltInDesign(const zBookDesignID& theDesign, std::string& theFileName,
                                      std::string& theDesignName, zOID& theDesignzOID)
{
    // The three results are written only on a match; on false the caller's variables keep what
    // they held.
    for (const BuiltInDesign& design : kBuiltInDesigns) {
        if (int32_t(design.myNumber) == theDesign.GetNumber()) {
            theFileName = design.myFileName;
            theDesignName = design.myName;
            theDesignzOID = GetBuiltInDesignzOID(design.myNumber);
            return true;
        }
    }
    return false;
}

bool zBDCompiler::IsBuiltInDesign(const zBookDesignID& theDesign)
{
    // Tests the range and not the table, so a true answer does not promise that
    // LookupBuiltInDesign will find a row.
    const uint16_t number = uint16_t(theDesign.GetNumber());
    return number >= zBookDesignID::kFirstBuiltIn && number <= zBookDesignID::kLastBuiltIn;
}

void zBDCompiler::GetBookDesignPath(cString& thePath)
{
    cDynString value;
    const cProfile* profile = GetAppProfile();
    // A path from the profile wins over the installed places and is not checked for existence. It
    // gets a closing slash if it has none, since callers append the file name directly. An empty
    // value stays empty, which makes the file names relative to the working directory.
    if (profile && profile->ProfileReadString("EDITORIAL", "bookDesignPath", value)) {
        thePath = value.View();
        if (!value.View().empty() && value.View().back() != '/' && value.View().back() != '\\')
            thePath += "/";
        return;
    }
    // The program's directory is the home here, where nothing puts the sources.
    std::error_code error;
    const std::string installed = FindInstalledSources(std::filesystem::read_symlink("/proc/self/exe", error));
    if (!installed.empty())
        thePath = installed;
    else
        thePath = GetProgramDirectory().View();
}

std::string zBDCompiler::FindInstalledSources(const std::filesystem::path& theProgram)
{
    // Going up twice drops the program's name and its directory: /usr/bin/viewer gives /usr, so
    // /usr/share/orvane/bookdesigns is tried first and /usr/bookdesigns next.
    const std::filesystem::path prefix = theProgram.lexically_normal().parent_path().parent_path();
    for (const std::filesystem::path& candidate : {prefix / "share" / "orvane" / "bookdesigns", prefix / "bookdesigns"}) {
        std::error_code error;
        // With an error code, a directory that does not exist gives an empty iteration instead of
        // an exception. A directory counts only if it holds at least one regular .bdl file, so an
        // empty one does not hide the next candidate.
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(candidate, error))
            if (entry.path().extension() == ".bdl" && entry.is_regular_file(error))
                return candidate.string() + "/";
    }
    return {};
}

std::string zBDCompiler::TitleFromPath(std::string_view thePath)
{
    // The file name only: a dot in a folder's name is no extension.
    const size_t slash = thePath.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? thePath : thePath.substr(slash + 1);
    // Cuts at the first dot, not the last: "books/note.v2.bdl" becomes "note.bditem". With no dot,
    // find gives npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    return std::string(name) + ".bditem";
}

int zBDCompiler::ReportError(const char* theMessage)
{
    // The first error of a run starts the text with the file's name and later ones add a line
    // each, so one exception carries them all. Nothing is thrown from inside the parser;
    // CompileFile throws once myParse has returned.
    if (!theErrorText)
        theErrorText = "File " + theSourcePath + ":";
    const int line = theCompiler ? theCompiler->myLineGet() : 0;
    const char* token = theCompiler ? theCompiler->myTextGet() : nullptr;
    *theErrorText += "\r\nLine " + std::to_string(line) + "; ### " + kProgramName + " error: " + (theMessage ? theMessage : "");
    if (token && *token)
        *theErrorText += std::string(" at ") + token;
    return -1;
}

void zBDCompiler::ReportWarning(const char* theMessage, const char* theDetail)
{
    std::string text = std::string("## ") + kProgramName + ": " + (theMessage ? theMessage : "");
    if (theDetail && *theDetail)
        text += std::string(" ") + theDetail;
    text += " line " + std::to_string(theCompiler ? theCompiler->myLineGet() : 0);
    // A warning is shown at once and not added to theErrorText, so it does not make the compile
    // fail.
    ShowMessage(text, "Warning!", kInformationIcon);
}

void zBDCompiler::CompileDesign(const zBookDesignID& theDesign, cBureaucrat* theOwner)
{
    std::string fileName, designName;
    zOID id;
    if (!LookupBuiltInDesign(theDesign, fileName, designName, id))
        throw xBDBookDesignNotFound(uint16_t(theDesign.GetNumber()));
    cDynString path;
    GetBookDesignPath(path);
    Compile(std::string(path.View()) + fileName, designName, &id, theOwner);
}

void zBDCompiler::CompileShippedDesigns(std::string_view theSources,
                                        const std::function<void(uint16_t, const char*)>& theFailure)
{
    std::string directory(theSources);
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    for (const BuiltInDesign& design : GetShippedDesigns()) {
        // Only a cError from Compile is turned into a call of theFailure, after which the loop
        // goes on to the next design. No owner is passed, so no file dialog can come up.
        zOID id = GetBuiltInDesignzOID(design.myNumber);
        const std::string path = directory + design.myFileName;
        // Compile passes over a source it cannot open; a shipped design must not go missing so.
        if (FILE* probe = std::fopen(path.c_str(), "r")) {
            std::fclose(probe);
        } else {
            theFailure(design.myNumber, (path + ": the source cannot be opened").c_str());
            continue;
        }
        try {
            Compile(path, design.myName, &id);
        } catch (const cError& error) {
            theFailure(design.myNumber, error.what());
        }
    }
}

namespace {

bool CanOpen(const std::string& thePath)
{
    FILE* probe = std::fopen(thePath.c_str(), "r");
    if (probe)
        std::fclose(probe);
    return probe != nullptr;
}

// The source the user points at in the file dialog, starting where theFileName points; empty when
// the dialog is cancelled.
std::string AskForSource(std::string_view theFileName, std::string_view theOpenMessage, cBureaucrat* theOwner)
{
    const std::filesystem::path given(theFileName);
    cFileDialog dialog(theOwner, cFileDialog::Mode::Open);
    dialog.SetTitle(theOpenMessage);
    dialog.SetFilters({{cDynString("Book designs (*.bdl)"), cDynString("*.bdl")}});
    // The dialog gets a starting directory only when the given one exists; otherwise its own
    // default stands.
    if (given.has_parent_path() && std::filesystem::is_directory(given.parent_path()))
        dialog.SetInitialDirectory(given.parent_path());
    dialog.SetFileName(given.filename().string());
    // A result other than 2 counts as cancelled and gives an empty path, on which Compile returns
    // without doing anything.
    return dialog.RunModal() == 2 ? dialog.GetPath().string() : std::string();
}

}   // namespace

void zBDCompiler::Compile(std::string_view theFileName, std::string_view theOpenMessage, zOID* theID, cBureaucrat* theOwner)
{
    // FileDesign later locks the design folder to add an entry, so the folder has to exist before
    // anything is stored.
    EnsureDesignFolders();
    std::string path(theFileName);
    // A source that cannot be opened is asked for when someone can be asked; else, or when the
    // answer cannot be opened either, nothing is compiled.
    if (!CanOpen(path) && theOwner)
        path = AskForSource(theFileName, theOpenMessage, theOwner);
    if (path.empty() || !CanOpen(path))
        return;
    try {
        // The source is compiled into a scratch item first, so a parse error leaves an already
        // stored design untouched.
        zBDItem built(theID && !theID->IsNull() ? *theID : zOID());
        CompileFile(path, built);
        zOID target = theID ? *theID : zOID();
        // A new item is made only after the compile has succeeded, so a bad source leaves no empty
        // design behind. The caller learns the new id through theID, if it passed one; a null
        // pointer and a null id both ask for a new item.
        if (target.IsNull()) {
            target = zBDItem::Create();
            if (target.IsNull())
                throw xBDBookDesignNotFound(0, zBDItem::kFailedNotice, "no new design item");
            if (theID)
                *theID = target;
        }
        StoreDesign(built, target, path);
    } catch (const xKesGeneral& error) {
        ShowOnce(error, "Book Design Error!", 1);
        // CompileFile may have cleaned up already. CleanUp tests the input and myIsInitialised, so
        // a second call finds nothing to close or stop.
        CleanUp();
        throw;
    } catch (...) {
        CleanUp();
        throw;
    }
}

void zBDCompiler::StoreDesign(const zBDItem& theBuilt, const zOID& theID, std::string_view thePath)
{
    zHashTable* cache = zHashTable::GetTable();
    // Asked before the item is made, because afterwards new and existing designs could not be told
    // apart, and the rollback below must delete only a new one.
    const bool created = !cache->IsInStore(theID, kPrimaryIndex);
    if (created && zBDItem::Create(theID).IsNull())
        throw xBDBookDesignNotFound(zBookDesignID(theID).GetNumber(), zBDItem::kFailedNotice, "design item not made");
    try {
        FileDesign(theBuilt, theID, thePath);
    } catch (...) {
        // A design made for this compile goes again; an existing one keeps what was written.
        if (created)
            cache->DeletePart(theID, kPrimaryIndex);
        throw;
    }
}

void zBDCompiler::FileDesign(const zBDItem& theBuilt, const zOID& theID, std::string_view thePath)
{
    zHashTable* cache = zHashTable::GetTable();
    {
        zItemLocker locker(theID);
        auto* design = locker.GetPtrAs<zBDItem>();
        if (!design)
            throw xBDBookDesignNotFound(zBookDesignID(theID).GetNumber(), zBDItem::kFailedNotice, "not a design item");
        // Emptied before the copy, so a recompile replaces the old styles and layouts instead of
        // adding to them.
        design->Clear();
        for (uint16_t i = 0; i < theBuilt.GetStyles().GetCount(); ++i) {
            const zBDElem& style = theBuilt.GetStyles().Get(i)->GetElement();
            design->AddStyle(style, style.GetStyleNumber());
        }
        for (uint16_t i = 0; i < theBuilt.GetLayouts().GetCount(); ++i) {
            const zBDLayout& layout = *theBuilt.GetLayouts().Get(i);
            design->AddLayout(layout, layout.GetDeviceType(), layout.GetLayoutNumber());
        }
        // The title is set only while the design has no parent, that is, when it is first filed,
        // so a recompile keeps the title it has. The test must come before AddParent below, which
        // would make it false.
        if (!design->HasParents())
            design->SetTitle(TitleFromPath(thePath));
        if (design->GetParents().IndexOf(kBookDesignsFolderzOID) < 0)
            design->AddParent(kBookDesignsFolderzOID);
        design->SetLastModified(cTimeStamp::Now());
        design->SetStateFlags(zStorable::kMarkChanged, true);
    }
    // The locker's block has ended by now, so the design is written back unlocked. It is written
    // before the folder, so that the stored folder does not name a design that has not been
    // written yet.
    cache->WriteBack(theID, kPrimaryIndex);
    {
        zItemLocker folderLocker(kBookDesignsFolderzOID);
        // The design names the folder already, so the folder only takes the entry.
        if (auto* folder = folderLocker.GetPtrAs<zFolder>())
            folder->AppendChildEntry(theID);
    }
    cache->WriteBack(kBookDesignsFolderzOID, kPrimaryIndex);
}

void zBDCompiler::CompileFile(std::string_view thePath, zBDItem& theItem)
{
    // Set before the module runs, because ReportError and ReportWarning read the path, the
    // compiler and the error text. Clearing the text keeps errors of an earlier run out of this
    // one.
    theSourcePath = std::string(thePath);
    theCompiler = this;
    theErrorText.reset();
    try {
        if (myInit() == -1)
            throw xBDParseError("initBDLC Failed!");
        // Set only after myInit has succeeded, so CleanUp does not stop a module that never
        // started.
        myIsInitialised = true;
        // With the input cleared first, a failing fopen below leaves no old handle for CleanUp to
        // close.
        myInputSet(nullptr);
        FILE* input = std::fopen(theSourcePath.c_str(), "r");
        if (!input)
            throw xBDParseError("File " + theSourcePath + ": cannot be opened");
        myInputSet(input);
        if (FILE* in = myInputGet()) {
            myParse();
            // The scanner is restarted while the file is still open, so text it has buffered does
            // not run into the next compile. Clearing the input after fclose keeps CleanUp from
            // closing the file twice.
            myRestart(in);
            std::fclose(in);
            myInputSet(nullptr);
        }
        if (theErrorText) {
            std::string text = std::move(*theErrorText);
            theErrorText.reset();
            throw xBDParseError(std::move(text));
        }
        // The conversion reads the module's tables directly, so it has to come after the parse and
        // before myUnInit.
        BuildItem(theItem);
        myUnInit();
        myIsInitialised = false;
    } catch (const xKesGeneral& error) {
        ShowOnce(error, "Book Design General Error", kInformationIcon);
        CleanUp();
        throw;
    } catch (...) {
        CleanUp();
        throw;
    }
    theErrorText.reset();
}

void zBDCompiler::CleanUp()
{
    // The input is still set when an exception came between opening the file and the normal close,
    // so it is closed here.
    if (FILE* in = myInputGet()) {
        std::fclose(in);
        myInputSet(nullptr);
    }
    if (myIsInitialised) {
        myUnInit();
        myIsInitialised = false;
    }
    theErrorText.reset();
}

void zBDCompiler::BuildItem(zBDItem& theItem)
{
    auto information = zBDElem::MakeStyle(zBDItem::kInformationStyle);
    const std::string& path = theSourcePath;
    const size_t slash = path.find_last_of("/\\");
    // Only the file name is recorded, without its directory, under either kind of slash.
    information->SetString(zBDKey(kVALUE), slash == std::string::npos ? path : path.substr(slash + 1));
    information->SetULong(zBDKey(kVALUELIMITPROP), 1);
    theItem.AddStyle(*information, zBDItem::kInformationStyle);

    BDLSymbolEntry* symbols = mySymbolTableGet();
    for (int i = 0; symbols && i < kBDLSymbolEntries; ++i) {
        BDLSymbolEntry& entry = symbols[i];
        // An unnamed entry is passed over rather than ending the scan, so named entries after a
        // gap are still found.
        if (!entry.name)
            continue;
        auto style = zBDElem::MakeStyle(entry.styleNumber);
        // Counts are clamped to the array's size. Without a viewer table, ConvertKeyValues stores
        // every key as a plain value and looks up no viewer names.
        ConvertKeyValues(entry.values, std::min<uint16_t>(entry.count, kBDLValuesPerEntry), *style, nullptr, 0, 0);
        theItem.AddStyle(*style, entry.styleNumber);
    }
    myBuiltElements = 0;
    // Top-level viewers carry the viewer count as their parent, while deeper ones carry their
    // parent's table index plus one. The count passed here therefore selects the roots.
    BuildLayouts(theItem, 1, nullptr, myViewerCountGet());
    CheckDesignGeometry(theItem);
}

uint16_t zBDCompiler::BuildLayouts(zBDItem& theItem, uint16_t theDepth, zBDLayout* theLayout, uint16_t theParentIndex)
{
    // Owns the layout while its tree is being built. Recursive calls get a layout passed in, so
    // they leave this empty; at depth 1 a layout started but never filled is freed on return.
    std::unique_ptr<zBDLayout> started;
    const BDLViewerEntry* viewers = myViewerTableGet();
    for (uint16_t i = 0; viewers && i < myViewerCountGet(); ++i) {
        if (!theLayout) {
            started = std::make_unique<zBDLayout>();
            theLayout = started.get();
            myBaseIndex = i;
        }
        const BDLViewerEntry& entry = viewers[i];
        if (entry.depth != theDepth || entry.parent != theParentIndex)
            continue;
        if (theDepth == 1 && myBaseIndex != myBuiltElements)
            throw xBDParseError("viewer table out of order");
        auto element = std::make_unique<zBDElem>(entry.viewerType, uint8_t(theDepth));
        zBDElem& added = *element;
        theLayout->AppendElement(std::move(element));
        ConvertKeyValues(const_cast<BDLCompiledKeyValue*>(entry.values), std::min<uint16_t>(entry.count, kBDLValuesPerEntry),
                         added, viewers, myViewerCountGet(), myBaseIndex);
        // The children of entry i name i + 1 as their parent. Recursing before the next sibling
        // puts the elements in depth-first order, the same order in which FindViewerByName counts.
        BuildLayouts(theItem, uint16_t(theDepth + 1), theLayout, uint16_t(i + 1));
        if (theDepth == 1) {
            uint16_t criteria = 0;
            const zBDElem* root = theLayout->GetFirstElement();
            // The layout's number comes from the root element's criteria. When the root has none,
            // a message is shown and the layout is still added, with criteria 0.
            if (const zBDKeyValue* kv = root ? root->FindKeyValue(zBDKey(kCRITERIA)) : nullptr)
                criteria = uint16_t(kv->GetWord().GetULong());
            else
                ShowMessage("A Layout needs a CRITERIA property!!!", "Error", 0);
            theItem.AddLayout(*theLayout, zBDLayout::eConsol, criteria);
            myBuiltElements = uint16_t(myBuiltElements + theLayout->CountElements());
            started.reset();
            theLayout = nullptr;
        }
    }
    return myBuiltElements;
}

void zBDCompiler::ConvertKeyValues(BDLCompiledKeyValue* theValues, uint16_t theCount, zBDElem& theElement,
                                   const BDLViewerEntry* theViewers, uint16_t theViewerCount, uint16_t theBaseIndex)
{
    for (uint16_t i = 0; i < theCount; ++i) {
        BDLCompiledKeyValue& value = theValues[i];
        // These keys name another viewer by text, but the element stores its position as a number.
        // A name that is not found leaves the key out, and the continue keeps the raw text from
        // being stored instead.
        if (theViewers && (value.key == kSUPERVISOR || value.key == kITEMVIEWPORT || value.key == kNAVIGATOR)) {
            uint32_t position = 0;
            if (value.value.text && FindViewerByName(value.value.text, theViewerCount, 1, position))
                theElement.SetULong(zBDKey(value.key), position - theBaseIndex);
            continue;
        }
        StoreCompiledValue(value, theElement);
    }
}

bool zBDCompiler::FindViewerByName(const char* theName, uint16_t theParent, uint16_t theDepth, uint32_t& thePosition) const
{
    const BDLViewerEntry* viewers = myViewerTableGet();
    const uint16_t count = myViewerCountGet();
    for (uint16_t j = 0; viewers && j < count; ++j) {
        const BDLViewerEntry& entry = viewers[j];
        if (entry.depth != theDepth || entry.parent != theParent)
            continue;
        if (entry.name && std::strcmp(entry.name, theName) == 0)
            return true;
        // Each viewer passed over adds one before its children are searched, so thePosition is a
        // depth-first index and must start at 0. If A holds B and C, and B holds D, a search for C
        // counts A, B and D and stops at 3. Of two viewers with the same name, the first in this
        // order wins.
        ++thePosition;
        if (FindViewerByName(theName, uint16_t(j + 1), uint16_t(theDepth + 1), thePosition))
            return true;
    }
    return false;
}

void zBDCompiler::EnsureDesignFolders()
{
    zHashTable* cache = zHashTable::GetTable();
    const struct { zOID myID; const char* myTitle; } folders[] = {
        {kTopzOID, "HomeBase"}, {kBookDesignsFolderzOID, "Book Design Folder"}};
    for (const auto& folder : folders) {
        // A folder already in the store is skipped whole, so a title changed since is not
        // overwritten.
        if (cache->IsInStore(folder.myID, kPrimaryIndex))
            continue;
        zFolder::CreateWithzOID(zItem::Secondary::With, folder.myID);
        {
            zItemLocker locker(folder.myID);
            if (auto* item = locker.GetPtrAs<zFolder>())
                item->SetTitle(folder.myTitle);
        }
        cache->WriteBack(folder.myID, kPrimaryIndex);
    }
}
