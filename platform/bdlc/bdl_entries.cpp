/*
 * Holds the state of one compile run and answers the entry points that drive it. A caller starts
 * with _initBDLC, sets the callbacks and the input, calls _yyparse, and reads the tables through
 * the getters before _unInitBDLC clears them. _yyparse reads the whole input and hands it to
 * Compile, which takes it through parser, checker and table writer. The entries share one static
 * Run with no lock around it, so calls must not overlap.
 */
#include "platform/bdlc/bdl_entries.h"

#include "platform/bdlc/bdl_checker.h"
#include "platform/bdlc/bdl_diagnostics.h"
#include "platform/bdlc/bdl_parser.h"
#include "platform/bdlc/bdl_resolver.h"
#include "platform/bdlc/bdl_table_writer.h"
#include "platform/frame/module.h"
#include "platform/frame/module_registry.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr size_t kMaxSourceBytes = 1024 * 1024;

struct Run {
    BDLCallbacks myCallbacks{};
    bool myHasCallbacks = false;
    FILE* myInput = nullptr;
    int myLine = 1;
    std::string myToken;
    BDLSymbolEntry mySymbols[kBDLSymbolEntries]{};
    std::vector<BDLViewerEntry> myViewers;
    uint16_t myViewerCount = 0;
    BDLTableWriter::Arena myArena;
    // What the setters put in place of the run's own tables.
    BDLSymbolEntry* mySymbolOverride = nullptr;
    BDLViewerEntry* myViewerOverride = nullptr;
};

// Built on the first call, so no entry depends on the order in which static objects are set up.
Run& TheRun()
{
    static Run run;
    return run;
}

// The getters hand out writable entries, so a count may come back changed; the second bound keeps
// the loop within kBDLValuesPerEntry. The arrays must come from malloc or its kin, because free
// releases them.
void FreeLists(BDLCompiledKeyValue* theValues, uint16_t theCount)
{
    for (uint16_t i = 0; i < theCount && i < kBDLValuesPerEntry; ++i) {
        if (theValues[i].valueCode == BDLValueCode::StringList) {
            // The glue frees the arrays it took and zeroes their areas; these are the ones it left.
            std::free(theValues[i].value.list.texts);
            theValues[i].value.list.texts = nullptr;
            theValues[i].value.list.count = 0;
        }
    }
}

// The lists are freed first, since the entries wiped afterwards hold the pointers to them. Tables
// put in by the setters belong to their caller: only the run's pointers to them are dropped.
void ClearTables(Run& theRun)
{
    for (BDLSymbolEntry& entry : theRun.mySymbols)
        FreeLists(entry.values, entry.count);
    for (BDLViewerEntry& entry : theRun.myViewers)
        FreeLists(entry.values, entry.count);
    std::memset(theRun.mySymbols, 0, sizeof theRun.mySymbols);
    theRun.myViewers.clear();
    theRun.myViewers.shrink_to_fit();
    theRun.myViewerCount = 0;
    theRun.myArena.Clear();
    theRun.mySymbolOverride = nullptr;
    theRun.myViewerOverride = nullptr;
}

// The whole input, or false when it is larger than the limit.
bool ReadInput(FILE* theInput, std::string& theSource)
{
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, theInput)) > 0) {
        theSource.append(buffer, got);
        // Checked after each chunk, so the text overshoots the limit by less than one buffer. A
        // source of exactly 1 MiB still passes.
        if (theSource.size() > kMaxSourceBytes)
            return false;
    }
    return true;
}

// Returns 0 with the tables filled, or 1. theSource must stay alive throughout, because the syntax
// tree and the design hold views into it.
int Compile(Run& theRun, std::string_view theSource)
{
    BDLDiagnostics diagnostics(theRun.myHasCallbacks ? &theRun.myCallbacks : nullptr, theRun.myLine,
                               theRun.myToken);
    try {
        BDLParser parser(theSource, diagnostics);
        BDLSource source = parser.Parse();
        // Only a stopped run ends here. With fewer errors the checker still goes over what was
        // parsed, so one run can report both syntax errors and failed checks.
        if (diagnostics.IsStopped())
            return 1;
        BDLResolver resolver(diagnostics.GetCallbacks());
        BDLChecker checker(diagnostics, resolver);
        BDLCompiledDesign design = checker.Check(source);
        // Errors from parsing and checking share one count, and any of them keeps the tables
        // unwritten. Warnings are not counted.
        if (diagnostics.HasErrors())
            return 1;
        BDLTableWriter writer(theRun.myArena, theRun.mySymbols, theRun.myViewers);
        writer.Write(design);
        theRun.myViewerCount = static_cast<uint16_t>(theRun.myViewers.size());
        return 0;
    } catch (const std::bad_alloc&) {
        // Half-written tables go before the report, so the getters show an empty result and the
        // memory is given back.
        ClearTables(theRun);
        diagnostics.Error(theRun.myLine, "", "out of memory");
        return 1;
    }
}

} // namespace

// The struct is copied, so the caller's own need not live on. Null removes the callbacks, and
// errors are then only counted.
void BDLC_SetOVCallbacks(const BDLCallbacks* theCallbacks)
{
    Run& run = TheRun();
    run.myHasCallbacks = theCallbacks != nullptr;
    run.myCallbacks = theCallbacks ? *theCallbacks : BDLCallbacks{};
}

// Returns 0, or -1 when memory runs out. Callbacks and input set earlier stay in place; tables,
// overrides, line and token are reset.
int BDLC_initBDLC()
{
    Run& run = TheRun();
    try {
        ClearTables(run);
        run.myLine = 1;
        run.myToken.clear();
        run.myViewers.reserve(16);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

void BDLC_unInitBDLC()
{
    ClearTables(TheRun());
}

void BDLC_yyinSet(FILE* theInput) { TheRun().myInput = theInput; }

FILE* BDLC_yyinGet() { return TheRun().myInput; }

int BDLC_yyparse()
{
    Run& run = TheRun();
    // Fails without a report when no input was set.
    if (!run.myInput)
        return 1;
    // A second parse in one run replaces the tables of the first.
    ClearTables(run);
    run.myLine = 1;
    run.myToken.clear();
    std::string source;
    bool fits = false;
    try {
        fits = ReadInput(run.myInput, source);
    } catch (const std::bad_alloc&) {
    }
    if (!fits) {
        BDLDiagnostics diagnostics(run.myHasCallbacks ? &run.myCallbacks : nullptr, run.myLine, run.myToken);
        diagnostics.Error(1, "", "source larger than 1 MiB");
        return 1;
    }
    return Compile(run, source);
}

// The source is read whole by _yyparse, so no buffer outlives it.
void BDLC_yyrestart(FILE*) {}

// A table given to the setter wins until null is set or the tables are cleared, as _yyparse does
// at its start.
BDLSymbolEntry* BDLC_symtabGet()
{
    Run& run = TheRun();
    return run.mySymbolOverride ? run.mySymbolOverride : run.mySymbols;
}

void BDLC_symtabSet(BDLSymbolEntry* theTable) { TheRun().mySymbolOverride = theTable; }

uint16_t BDLC_nViewersGet() { return TheRun().myViewerCount; }

// With 3 viewers in the run's own table, a count of 10 is stored as 3. The size of a table set
// from outside is not known here, so its count is taken as given; set that table before its count.
void BDLC_nViewersSet(uint16_t theCount)
{
    Run& run = TheRun();
    // The run's own table never answers more entries than it has.
    run.myViewerCount = run.myViewerOverride ? theCount : std::min<uint16_t>(theCount, run.myViewers.size());
}

BDLViewerEntry* BDLC_viewertabGet()
{
    Run& run = TheRun();
    if (run.myViewerOverride)
        return run.myViewerOverride;
    // Null stands for no viewers, since data() of an empty vector need not be null.
    return run.myViewers.empty() ? nullptr : run.myViewers.data();
}

void BDLC_viewertabSet(BDLViewerEntry* theTable) { TheRun().myViewerOverride = theTable; }

int BDLC_linenoGet() { return TheRun().myLine; }

void BDLC_linenoSet(int theLine) { TheRun().myLine = theLine; }

// The pointer goes stale when the token text next changes: at a report, a set, or a new parse.
const char* BDLC_yytextGet() { return TheRun().myToken.c_str(); }

void BDLC_yytextSet(const char* theText) { TheRun().myToken = theText ? theText : ""; }

void RegisterBDLCompilerModule()
{
    // The registry keeps one function type for every entry. A caller must cast back to the entry's
    // true type before the call.
    auto entry = [](auto theFunction) { return reinterpret_cast<cModule::Entry>(theFunction); };
    cModuleRegistry::Get().Register(std::make_unique<cModule>(
        kBDLCompilerModule,
        std::initializer_list<cModule::NamedEntry>{
            {"_SetOVCallbacks", entry(&BDLC_SetOVCallbacks)},
            {"_initBDLC", entry(&BDLC_initBDLC)},
            {"_unInitBDLC", entry(&BDLC_unInitBDLC)},
            {"_yyinSet", entry(&BDLC_yyinSet)},
            {"_yyinGet", entry(&BDLC_yyinGet)},
            {"_yyparse", entry(&BDLC_yyparse)},
            {"_yyrestart", entry(&BDLC_yyrestart)},
            {"_symtabGet", entry(&BDLC_symtabGet)},
            {"_symtabSet", entry(&BDLC_symtabSet)},
            {"_nViewersGet", entry(&BDLC_nViewersGet)},
            {"_nViewersSet", entry(&BDLC_nViewersSet)},
            {"_viewertabGet", entry(&BDLC_viewertabGet)},
            {"_viewertabSet", entry(&BDLC_viewertabSet)},
            {"_linenoGet", entry(&BDLC_linenoGet)},
            {"_linenoSet", entry(&BDLC_linenoSet)},
            {"_yytextGet", entry(&BDLC_yytextGet)},
            {"_yytextSet", entry(&BDLC_yytextSet)},
        }));
}
