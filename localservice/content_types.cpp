#include "localservice/content_types.h"

#include "localservice/content_tree.h"
#include "localservice/folder_book.h"
#include "localservice/member_table.h"
#include "bookdesign/book_design_id.h"
#include "documents/article.h"
#include "items/data_dictionary.h"
#include "items/item_product_definition_folder.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/frame/time_stamp.h"
#include "store/oid_translator.h"

#include <array>
#include <cstdio>
#include <cctype>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace {

void Error(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey, std::string theText)
{
    const lsContentValue* value = theEntry.Find(theKey);
    theContext.myErrors.push_back({theEntry.myFile, value ? value->myLine : 0, std::move(theText)});
}

// The entry's Date (checked when the tree was read), else the seeding time.
uint32_t DateOf(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const lsContentValue* date = theEntry.Find("date");
    const std::optional<uint32_t> seconds = date ? ParseContentDate(date->myText) : std::nullopt;
    return seconds ? *seconds : theContext.mySeedTime;
}

// An unsigned number key within theLimit; theDefault when absent, an error when it does not read.
uint32_t NumberOf(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey,
                  uint32_t theDefault, uint32_t theLimit)
{
    const lsContentValue* value = theEntry.Find(theKey);
    if (!value)
        return theDefault;
    const std::string& text = value->myText;
    uint64_t number = 0;
    bool isGood = !text.empty() && text.size() <= 10;
    for (const char c : text) {
        isGood = isGood && std::isdigit(static_cast<unsigned char>(c));
        number = number * 10 + uint64_t(c - '0');
    }
    if (!isGood || number > theLimit) {
        Error(theContext, theEntry, theKey, theKey + " is a number up to " + std::to_string(theLimit));
        return theDefault;
    }
    return uint32_t(number);
}

// What every item takes from the common keys.
void SetCommon(lsSeedContext& theContext, const lsContentEntry& theEntry, zItem& theItem)
{
    const std::string title = theEntry.Get("title");
    if (title.empty())
        Error(theContext, theEntry, "title", "has no Title");
    theItem.SetTitle(title);
    if (theEntry.Find("design"))
        theItem.SetDesignID(int32_t(NumberOf(theContext, theEntry, "design", 0, 0x7FFF)));
    if (const lsContentValue* keywords = theEntry.Find("keywords"))
        theItem.SetKeywords(keywords->myText);
    if (const lsContentValue* product = theEntry.Find("product")) {
        const auto found = theContext.myProducts.find(product->myText);
        if (found == theContext.myProducts.end())
            Error(theContext, theEntry, "product", "Product \"" + product->myText + "\" is not in products.txt");
        else
            theItem.SetProduct(found->second);
    }
    theItem.SetLastModified(cTimeStamp(DateOf(theContext, theEntry)));
    theItem.SetStateFlags(zStorable::kMarkChanged, true);
}

void BuildFolder(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    zFolder::CreateWithzOID(zItem::Secondary::With, theEntry.myID);
    zItemLocker locker(theEntry.myID);
    SetCommon(theContext, theEntry, *locker.GetPtrAs<zItem>());
    const std::optional<lsFolderBook::Access> access = lsFolderBook::ParseAccess(theEntry.Get("access", "read"));
    if (!access)
        Error(theContext, theEntry, "access", "Access is members, contribute or editors");
    theContext.myFolders.AddFolder(theEntry.myID, access.value_or(lsFolderBook::Access::Read), theContext.mySeedTime);
}

// An article is made as the client makes one, under a temporary id, which the translator then
// replaces by the entry's id as it does with the service's answer to a new-id request.
void BuildArticle(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const auto itemClass = uint16_t(NumberOf(theContext, theEntry, "class", zArticle::kClassID, 0xFFFF));
    if (!zArticle::IsArticleClassID(itemClass))
        Error(theContext, theEntry, "class", "Class of an article is 6 or 8 to 55");
    const zOID made = zArticle::CreateNew(true, zArticle::IsArticleClassID(itemClass) ? itemClass : zArticle::kClassID,
                                          theEntry.myID.GetType());
    {
        zItemLocker locker(made);
        auto& article = *locker.GetPtrAs<zItem>();
        SetCommon(theContext, theEntry, article);
        if (auto* typed = dynamic_cast<zArticle*>(&article)) {
            if (const lsContentValue* author = theEntry.Find("author"))
                typed->SetAuthor(author->myText);
            if (const lsContentValue* publication = theEntry.Find("publication"))
                typed->SetPublication(publication->myText);
            if (const lsContentValue* published = theEntry.Find("pubdate")) {
                if (const std::optional<uint32_t> seconds = ParseContentDate(published->myText))
                    typed->SetPubDate(cTimeStamp(*seconds));
                else
                    Error(theContext, theEntry, "pubdate", "PubDate is YYYY-MM-DD or YYYY-MM-DD HH:MM");
            }
            // Raw units, as the record carries them; the client shows them times 0.05.
            if (theEntry.Find("surcharge"))
                typed->SetDocSurcharge(int16_t(NumberOf(theContext, theEntry, "surcharge", 0, 0x7FFF)));
        }
        // A withdrawn article stays in the store, and the service answers that it is unavailable.
        if (const lsContentValue* status = theEntry.Find("status")) {
            if (status->myText == "withdrawn")
                article.MarkDiscontinued();
            else
                Error(theContext, theEntry, "status", "Status is withdrawn");
        }
    }
    zOIDTranslator* translator = GetStoreTranslator();
    if (!translator || !translator->ApplyNewzOID(made, theEntry.myID))
        theContext.myErrors.push_back({theEntry.myFile, 0, "its temporary id could not be made permanent"});
}

// Any other item, by its class; so far the folders that are not directories of the tree, such as
// the channel changer, whose children are the channels it names ("title, path").
void BuildItem(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const auto itemClass = uint16_t(NumberOf(theContext, theEntry, "class", zFolder::kFolderType, 0xFFFF));
    if (itemClass != zFolder::kFolderType) {
        Error(theContext, theEntry, "class", "Class of an item is " + std::to_string(zFolder::kFolderType) + " (a folder)");
        return;
    }
    zFolder::CreateWithzOID(zItem::Secondary::With, theEntry.myID);
    zItemLocker locker(theEntry.myID);
    auto* folder = locker.GetPtrAs<zFolder>();
    SetCommon(theContext, theEntry, *folder);
    const auto channels = theEntry.myKeys.find("channel");
    if (channels == theEntry.myKeys.end())
        return;
    for (const lsContentValue& channel : channels->second) {
        const size_t comma = channel.myText.rfind(',');
        std::string path = comma == std::string::npos ? "" : channel.myText.substr(comma + 1);
        path.erase(0, path.find_first_not_of(' '));
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        const lsContentEntry* target = path.empty() ? nullptr : theContext.myTree.Find(path);
        if (comma == 0 || !target || !target->myType->myIsItem) {
            theContext.myErrors.push_back({theEntry.myFile, channel.myLine, "Channel is \"title, path\" of an item of the tree"});
            continue;
        }
        theContext.myNamedChildren.push_back({theEntry.myID, target->myID, theEntry.myFile, channel.myLine});
    }
}

// products.txt: "Product: title, item type, legal design, ..." makes a product definition for the
// type in the data dictionary, which is the product the items that name it carry, with its legal
// designs in order (the first is the items' default design).
void BuildProducts(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const auto products = theEntry.myKeys.find("product");
    if (products == theEntry.myKeys.end())
        return;
    for (const lsContentValue& line : products->second) {
        auto error = [&](const std::string& theText) { theContext.myErrors.push_back({theEntry.myFile, line.myLine, theText}); };
        std::vector<std::string> fields;
        std::stringstream parts(line.myText);
        for (std::string field; std::getline(parts, field, ',');) {
            field.erase(0, field.find_first_not_of(' '));
            field.erase(field.find_last_not_of(' ') + 1);
            fields.push_back(field);
        }
        std::vector<uint32_t> numbers;
        for (size_t i = 1; i < fields.size(); ++i) {
            char* end = nullptr;
            const unsigned long number = std::strtoul(fields[i].c_str(), &end, 10);
            if (fields[i].empty() || *end || number == 0 || number > 0x7FFF)
                break;
            numbers.push_back(uint32_t(number));
        }
        if (fields.size() < 2 || fields[0].empty() || numbers.size() + 1 != fields.size()) {
            error("Product is \"title, item type, legal design, ...\"");
            continue;
        }
        if (theContext.myProducts.count(fields[0])) {
            error("the product \"" + fields[0] + "\" is given twice");
            continue;
        }
        zOID product;
        AddProductDefinitionForType(uint16_t(numbers[0]), zItemProductDefinitionFolder::kUniversalCatalog, fields[0],
                                    kNullzOID, product);
        if (product.IsNull()) {
            error("the data dictionary has no item type " + std::to_string(numbers[0]));
            continue;
        }
        zItemLocker locker(product);
        auto* definition = locker.GetPtrAs<zItemProductDefinitionFolder>();
        definition->SetActualProductFolder(product);
        for (size_t i = 1; i < numbers.size(); ++i)
            theContext.myNamedChildren.push_back({definition->GetLegalBookDesignList(),
                                                  zBookDesignID(int32_t(numbers[i])).GetzOID(), theEntry.myFile, line.myLine});
        theContext.myProducts[fields[0]] = product;
    }
}

// "N.M" or a plain number, as the client's version word.
std::optional<uint16_t> ParseVersionText(const std::string& theText)
{
    unsigned major = 0, minor = 0;
    char extra = 0;
    if (std::sscanf(theText.c_str(), "%3u.%3u%c", &major, &minor, &extra) == 2 && major < 256 && minor < 256)
        return uint16_t(major << 8 | minor);
    if (std::sscanf(theText.c_str(), "%5u%c", &major, &extra) == 1 && major <= 0xFFFF)
        return uint16_t(major);
    return std::nullopt;
}

// service.txt: the settings a seeded root starts with.
void BuildService(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    std::string ini = "[Service]\n";
    for (const char* key : {"MinClientVersion", "CurrentClientVersion"}) {
        const std::string lower = key == std::string("MinClientVersion") ? "minclientversion" : "currentclientversion";
        if (const lsContentValue* value = theEntry.Find(lower)) {
            if (const std::optional<uint16_t> version = ParseVersionText(value->myText))
                ini += std::string(key) + "=" + std::to_string(*version) + "\n";
            else
                Error(theContext, theEntry, lower, std::string(key) + " is a version such as 1.0");
        }
    }
    if (const lsContentValue* motd = theEntry.Find("motd"))
        ini += "Motd=" + motd->myText + "\n";
    ini += "[Catalogs]\n";
    if (const auto catalogs = theEntry.myKeys.find("catalog"); catalogs != theEntry.myKeys.end())
        for (const lsContentValue& catalog : catalogs->second) {
            unsigned number = 0, application = 0;
            char extra = 0;
            if (std::sscanf(catalog.myText.c_str(), "%5u %5u%c", &number, &application, &extra) != 2 || number == 0
                || number > 0xFFFF || application > 0xFFFF) {
                theContext.myErrors.push_back({theEntry.myFile, catalog.myLine, "Catalog is \"catalog application-id\""});
                continue;
            }
            ini += std::to_string(number) + "=" + std::to_string(application) + "\n";
        }
    theContext.myServiceIni = ini;
}

void BuildMember(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const std::string stem = std::filesystem::path(theEntry.myPath).stem().string();
    const std::string name = theEntry.Get("name", stem);
    const std::string editor = theEntry.Get("editor", "no");
    if (editor != "yes" && editor != "no")
        Error(theContext, theEntry, "editor", "Editor is yes or no");
    const lsContentValue* password = theEntry.Find("password");
    if (!password) {
        Error(theContext, theEntry, "name", "has no Password");
        return;
    }
    if (!theContext.myMembers.Add(name, password->myText, editor == "yes"))
        Error(theContext, theEntry, "password", "the member's name or password is not acceptable");
}

const std::array<lsContentType, 6> theTypes{{
    {"folder", "folder.txt", {"Access"}, true, BuildFolder},
    {"article", ".article", {"Class", "Status", "Author", "Publication", "PubDate", "Surcharge"}, true, BuildArticle},
    {"member", ".member", {"Name", "Password", "Editor"}, false, BuildMember},
    {"item", ".item", {"Class", "Channel"}, true, BuildItem},
    {"service", "service.txt", {"MinClientVersion", "CurrentClientVersion", "Motd", "Catalog"}, false, BuildService},
    {"products", "products.txt", {"Product"}, false, BuildProducts},
}};

} // namespace

std::optional<uint32_t> ParseContentDate(const std::string& theText)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char extra = 0;
    const int read = std::sscanf(theText.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &extra);
    if ((read != 3 && read != 5) || year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > 31
        || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return uint32_t(timegm(&fields));
}

const lsContentType* FindContentType(std::string_view theFileName)
{
    for (const lsContentType& type : theTypes) {
        const std::string_view pattern = type.myFileName;
        if (pattern.front() == '.' ? theFileName.size() > pattern.size() && theFileName.ends_with(pattern)
                                   : theFileName == pattern)
            return &type;
    }
    return nullptr;
}

const lsContentType& FolderContentType() { return theTypes[0]; }

bool IsCommonContentKey(std::string_view theKey)
{
    return theKey == "title" || theKey == "id" || theKey == "date" || theKey == "design" || theKey == "keywords"
           || theKey == "product";
}
