// The book-design compiler on arbitrary source bytes, through its entries as the glue drives them.
// Whatever the bytes, a parse either reports errors and fills no table, or fills tables that hold
// together: every parent index names an entry one level up, each layout block ends in its root, and
// every name and text is a readable string. The run's end frees all of it.

#include "platform/bdlc/bdl_entries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// Answers that depend only on the name, covering known, unknown, obsolete and unbindable ids.
uint16_t AttributeId(const char* theName)
{
    size_t n = std::strlen(theName);
    return n % 7 == 0 ? 0 : n % 11 == 0 ? 240 : n % 13 == 0 ? 300 : uint16_t(n * 3 % 260 + 1);
}
uint16_t CommandId(const char* theName) { return std::strlen(theName) % 5 == 0 ? 0 : 8800; }
uint16_t NamedStyle(const char* theName) { return std::strlen(theName) % 3 == 0 ? 0 : 300; }
int ReportError(const char*) { return -1; }
uint8_t theId[8];
const uint8_t* ObjectId(const char* theName)
{
    std::memset(theId, 0, sizeof theId);
    if (std::strlen(theName) % 2)
        theId[0] = 5;
    return theId;
}
void ReportWarning(const char*, const char*) {}
const BDLCallbacks kCallbacks = {AttributeId, CommandId, NamedStyle, ReportError, ObjectId, ReportWarning, ObjectId};

void Check(bool theCondition)
{
    if (!theCondition)
        std::abort();
}

void CheckValues(BDLCompiledKeyValue* theValues, uint16_t theCount)
{
    Check(theCount <= kBDLValuesPerEntry);
    for (uint16_t i = 0; i < theCount; ++i) {
        BDLCompiledKeyValue& value = theValues[i];
        if (value.valueCode == BDLValueCode::String)
            Check(value.value.text && std::strlen(value.value.text) <= 4095 + 70);
        if (value.valueCode == BDLValueCode::StringList) {
            for (uint16_t s = 0; s < value.value.list.count; ++s)
                Check(std::strlen(value.value.list.texts[s]) <= 4095);
            // As the glue does once it has copied the strings.
            std::free(value.value.list.texts);
            std::memset(&value.value, 0, sizeof value.value);
        }
    }
}

void CheckTables()
{
    uint16_t count = BDLC_nViewersGet();
    BDLViewerEntry* table = BDLC_viewertabGet();
    Check(count == 0 || table != nullptr);
    for (uint16_t i = 0; i < count; ++i) {
        const BDLViewerEntry& entry = table[i];
        Check(entry.depth >= 1 && entry.depth <= 15);
        if (entry.depth == 1) {
            Check(entry.parent == count);
        } else {
            Check(entry.parent >= 1 && entry.parent <= count);
            Check(table[entry.parent - 1].depth == entry.depth - 1);
        }
        if (entry.name)
            Check(std::strchr(entry.name, '/') != nullptr);
        CheckValues(table[i].values, entry.count);
    }
    Check(count == 0 || table[count - 1].depth == 1);
    BDLSymbolEntry* symbols = BDLC_symtabGet();
    for (int i = 0; i < kBDLSymbolEntries; ++i)
        if (symbols[i].name)
            CheckValues(symbols[i].values, symbols[i].count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool theStarted = [] {
        BDLC_SetOVCallbacks(&kCallbacks);
        return true;
    }();
    (void)theStarted;
    if (BDLC_initBDLC() != 0)
        return 0;
    std::string source(reinterpret_cast<const char*>(data), size);
    source.push_back('\0');   // fmemopen wants a buffer of at least one byte; the NUL stays outside
    FILE* input = fmemopen(source.data(), size ? size : 1, "r");
    if (!input) {
        BDLC_unInitBDLC();
        return 0;
    }
    BDLC_yyinSet(input);
    int answer = BDLC_yyparse();
    BDLC_yyrestart(input);
    std::fclose(input);
    BDLC_yyinSet(nullptr);
    if (answer == 0)
        CheckTables();
    else
        Check(BDLC_nViewersGet() == 0);
    BDLC_unInitBDLC();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("layout 1 { VWITEM { TITLE = \"Hi\" } }");
    seeds.push_back("style Field { FONTFAMILY = IDF_HELVETICA; FONTSIZE = 9; NAMEPOS = NTOR_LEFT; NAMEWIDTH = 60 }\n"
                    "layout BDL_READONLY_BIT, 5 {\n"
                    "  VWNOTE { RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE\n"
                    "    GALLEY header { LAYOUTRULE = LR_VERTICAL; XPOS = 0; YPOS = 0; WIDTH = 600; HEIGHT = 64\n"
                    "      NAMEVAL { STYLE = Field; TITLE = \"Date:\"; VALUE = @LASTMODIFIEDDATE:DT_SHORT } }\n"
                    "    VWTEXTAGGREGATE body { ELEMENTNAME = \"body\"; ISEDITABLE = FALSE } } }\n");
    seeds.push_back("layout 1 { VWDISCUSSION { GALLEY { LAYOUTRULE = LR_VERTICAL; SPACING = 4\n"
                    "  VWBROWSER notes { VWDISCUSSIONGRID { ROW { ITEMCLASSPROP = \"zItem\"\n"
                    "    TEXTCELL { RECTANGLE = (16, 0, 320, 16); VALUE = @TITLE } } } }\n"
                    "  VWITEMGALLEY { NAVIGATOR = notes; VWITEM { ITEMCLASSPROP = \"zItem\" } } } } }\n"
                    "layout 4 { VWFOLDER { LIST = [\"a\", \"b\\x41\"]; ZOIDPROP = zoid \"10 09 00 00 00 00 00 1E\" } }\n");
    seeds.push_back("/* open\nlayout 1 { VWITEM { WIDTH = \"x\" GALLY { } TITLE = ; } }");
}
