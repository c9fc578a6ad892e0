#pragma once
// What each kind of content file builds in the service store: one row per kind, naming the file
// (an exact name or a suffix), the keys it takes besides the common ones, whether it must lie in a
// folder, and its builder. A new kind of content is one row and one builder function.

#include "items/oid.h"
#include "localservice/document_text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class lsFolderBook;
class lsMemberTable;
struct lsContentEntry;
class lsContentTree;
struct lsContentError;

// What the builders share while a tree is seeded.
struct lsSeedContext {
    const lsContentTree& myTree;
    lsMemberTable& myMembers;
    lsFolderBook& myFolders;
    uint32_t mySeedTime;
    std::vector<lsContentError>& myErrors;
    std::string myServiceIni;   // service.txt as the settings a root without service.ini starts with
    // Children named by a file rather than by the tree (channels, legal designs), adopted once
    // everything is built; one that was not built is an error of the line that named it.
    struct NamedChild {
        zOID myParent;
        zOID myChild;
        std::string myFile;
        int myLine = 0;
    };
    std::vector<NamedChild> myNamedChildren;
    std::map<std::string, zOID> myProducts;   // products.txt: title -> product
    // sections.txt's lines, built into the section table once products and designs exist.
    struct SectionLine {
        std::string myProduct;
        int32_t myDesign = 0;
        std::string myFile;
        int myLine = 0;
    };
    std::vector<SectionLine> mySections;
};

struct lsContentType {
    const char* myName;
    const char* myFileName;                 // "folder.txt", or a suffix such as ".article"
    std::vector<const char*> myKeys;        // besides Title, Id, Date, Design, Product, Keywords
    bool myIsItem;                          // an item of the store, which must lie in a folder
    // Builds the entry's objects under the entry's id (given) in the open store.
    void (*myBuild)(lsSeedContext& theContext, const lsContentEntry& theEntry);
    // The catalog of the entry's id when the entry names none: the home catalog; library
    // messages, discussions and notes their own.
    uint16_t myCatalog = 4101;
};

// The table row for a file name; null when no kind of content has that name.
const lsContentType* FindContentType(std::string_view theFileName);
const lsContentType& FolderContentType();
// A *.discussion or *.branch directory's description, discussion.txt.
const lsContentType& DiscussionContentType();
// A directory of the tree: a folder or a discussion.
bool IsDirectoryContentType(const lsContentType& theType);
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM" (UTC) as seconds since 1970; nothing when it is neither.
std::optional<uint32_t> ParseContentDate(const std::string& theText);
// The values of the content files, read without a store.
// A body: its text as the client's text element holds it, each paragraph (paragraphs are
// separated by blank lines) one line ending in CR, a link [[path|text]] as its text, in
// Windows-1252; and its links in order, with their tree paths, texts and places in the text.
// Named styles (numbers 300 to 544, defined by the item's design or its section's design):
//   [[style:N|text]]  the text, within one line, set in style N (a named style run);
//   [[section:N]]     alone on its line, opens a section: the paragraphs up to a line holding
//   [[section:end]]   alone are set in style N, as paragraphs and as characters. Sections do
//                     not nest; runs and links may stand inside one.
struct lsContentBody {
    struct Link {
        std::string myPath;
        std::string myText;
        size_t myAt = 0;        // where its text starts in the body's text
        // [[picture:path]]: the picture of a .picture entry stands there itself, taking no text.
        bool myIsPicture = false;
    };
    std::string myText;
    std::vector<Link> myLinks;
    std::vector<lsBodyStyle> myStyles;   // the sections and the runs, in the order they start
};
// The number of a named style as the markup gives it: 300 to 544 in decimal digits.
std::optional<uint16_t> ParseNamedStyleNumber(std::string_view theText);
lsContentBody ReadContentBody(const std::string& theBody);
// A picture's body: its bytes as pairs of hexadecimal digits, blanks and line ends between the
// pairs, "#" starting a comment to the end of its line. Nothing when it holds anything else.
std::optional<std::vector<uint8_t>> ReadContentPicture(const std::string& theBody);
// Flags: topic, upload, modifiable, childlistless, separated by commas; nothing when one is none.
struct lsFolderFlags {
    bool myIsTopic = false;
    bool myHasUpload = false;
    bool myIsModifiable = false;
    bool myIsChildlistless = false;
};
std::optional<lsFolderFlags> ParseFolderFlags(const std::string& theText);
// A products.txt line: "title, item type, legal design, ...".
// The path whose hash numbers the service folder of the book designs.
inline constexpr const char* kServiceDesignFolderPath = "bookdesigns";

struct lsProductLine {
    std::string myTitle;
    uint16_t myItemType = 0;
    std::vector<int32_t> myDesigns;
};
std::optional<lsProductLine> ParseProductLine(const std::string& theText);
// A sections.txt line: "product title, design number".
struct lsSectionLine {
    std::string myProduct;
    int32_t myDesign = 0;
};
std::optional<lsSectionLine> ParseSectionLine(const std::string& theText);
// The most sections a table holds: two link elements each, in one document's body.
inline constexpr size_t kMaxSections = 200;
// The section table (the well-known folder 32 and one document under it whose body holds, for
// each line of sections.txt, a link to the section and one to its design), built after every
// other builder and the built-in designs, since it names products and designs.
void BuildSectionTable(lsSeedContext& theContext);

// "N.M" or a plain number, as the client's version word.
std::optional<uint16_t> ParseContentVersion(const std::string& theText);
// service.txt's "catalog application-id".
std::optional<std::pair<uint16_t, uint16_t>> ParseCatalogLine(const std::string& theText);
// The keys every item file may carry.
bool IsCommonContentKey(std::string_view theKey);
