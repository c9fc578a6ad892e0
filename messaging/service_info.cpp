/*
 * Translates between service codes, service names and address prefixes by position: entry n of a
 * string list belongs to entry n of the matching code table below. Each list is loaded through Get
 * on first use and kept for the life of the object, so the list resources and the code tables must
 * change together. Lookups stop at the shorter of list and table.
 */
#include "messaging/service_info.h"

#include "platform/core/resource_templates.h"

namespace {

// Indexed by the List enumeration, so both must keep the same order.
constexpr uint16_t kListNumbers[] = {13634, 13635, 13636, 13637};
// The service of each position of the names and of the prefixes; the lists keep this order.
constexpr int16_t kNameCodes[] = {1, 2, 4, 5, 6, 7, 8};
// A service with two prefixes appears twice: 2 at the first two positions, 5 at the fourth and
// fifth.
constexpr int16_t kCodeTextCodes[] = {2, 2, 4, 5, 5, 6, 7, 8};

bool IsSameText(std::string_view theLeft, std::string_view theRight)
{
    return cString::CompareText(theLeft, theRight, cString::IgnoreCase) == 0;
}

} // namespace

zServiceInfo::zServiceInfo(bool theLoadAll)
{
    if (theLoadAll)
        for (uint8_t list = 0; list < kListCount; ++list)
            Get(List(list));
}

const zServiceInfo::Texts& zServiceInfo::Get(List theList)
{
    // The slot is filled before the resource is looked for, so a missing resource leaves an empty
    // list that is not searched for again. The returned reference stays good as long as this
    // object, since slots are not reset.
    std::optional<Texts>& slot = myLists[theList];
    if (!slot) {
        slot.emplace();
        if (auto resource = cStringListResource::Find(kListNumbers[theList]))
            for (const cStringListResource::Entry& entry : resource->GetEntries())
                slot->emplace_back(entry.myText);
    }
    return *slot;
}

void zServiceInfo::GetServiceNames(Texts& theNames)
{
    theNames = Get(kNames);
}

void zServiceInfo::GetServiceNamesAndCodes(Codes& theCodes, Texts& theNames)
{
    GetServiceNames(theNames);
    // The codes are appended while the names are replaced, so theCodes must come in empty for the
    // positions to pair up.
    theCodes.insert(theCodes.end(), std::begin(kNameCodes), std::end(kNameCodes));
}

void zServiceInfo::GetCodeTexts(Texts& theTexts)
{
    theTexts = Get(kCodeTexts);
}

void zServiceInfo::GetCodeTextsAndCodes(Codes& theCodes, Texts& theTexts)
{
    GetCodeTexts(theTexts);
    // Appends like GetServiceNamesAndCodes, so theCodes must come in empty here too.
    theCodes.insert(theCodes.end(), std::begin(kCodeTextCodes), std::end(kCodeTextCodes));
}

void zServiceInfo::GetCodeTextsAndNames(Texts& theTexts, Texts& theNames)
{
    GetCodeTexts(theTexts);
    theNames = Get(kCodeTextNames);
}

void zServiceInfo::GetGatewayChoices(Texts& theTexts, Texts& theNames)
{
    GetCodeTextsAndNames(theTexts, theNames);
    // Walks from the back so that erasing an entry does not shift those still to be visited, and
    // the first of equal names stays. If names 0 and 1 are equal and names 3 and 4 are equal,
    // entries 4 and 1 go, each with its prefix.
    for (size_t at = theNames.size(); at-- > 1;) {
        bool isRepeated = false;
        for (size_t before = 0; before < at && !isRepeated; ++before)
            isRepeated = theNames[before].View() == theNames[at].View();
        if (!isRepeated)
            continue;
        theNames.erase(theNames.begin() + ptrdiff_t(at));
        if (at < theTexts.size())
            theTexts.erase(theTexts.begin() + ptrdiff_t(at));
    }
}

cDynString zServiceInfo::GetPrefixSeparator()
{
    const Texts& separators = Get(kSeparators);
    return separators.empty() ? cDynString() : separators[0];
}

bool zServiceInfo::HasInternetSeparator(std::string_view theText)
{
    const Texts& separators = Get(kSeparators);
    // An empty separator would be found in any text, so it counts as none.
    return separators.size() > 1 && !separators[1].IsEmpty() && theText.find(separators[1].View()) != std::string_view::npos;
}

int16_t zServiceInfo::LookupServiceByName(std::string_view theName)
{
    const Texts& names = Get(kNames);
    for (size_t at = 0; at < names.size() && at < std::size(kNameCodes); ++at)
        if (IsSameText(names[at].View(), theName))
            return kNameCodes[at];
    return kNoService;
}

int16_t zServiceInfo::LookupServiceByCodeText(std::string_view theText)
{
    const Texts& texts = Get(kCodeTexts);
    // Several prefixes may lead to one service: a match at position 0 or 1 gives 2 either way.
    for (size_t at = 0; at < texts.size() && at < std::size(kCodeTextCodes); ++at)
        if (IsSameText(texts[at].View(), theText))
            return kCodeTextCodes[at];
    return kNoService;
}

void zServiceInfo::GetServiceName(int16_t theCode, cDynString& theOutput)
{
    const Texts& names = Get(kNames);
    for (size_t at = 0; at < names.size() && at < std::size(kNameCodes); ++at)
        if (kNameCodes[at] == theCode) {
            theOutput = names[at];
            return;
        }
}

void zServiceInfo::GetCodeText(int16_t theCode, cDynString& theOutput)
{
    const Texts& texts = Get(kCodeTexts);
    // The first prefix of a service wins: code 5 gives the text at position 3, not 4. Code 1 has
    // no prefix, so theOutput keeps its value.
    for (size_t at = 0; at < texts.size() && at < std::size(kCodeTextCodes); ++at)
        if (kCodeTextCodes[at] == theCode) {
            theOutput = texts[at];
            return;
        }
}

bool zServiceInfo::IsKnownService(int16_t theCode)
{
    // The codes for no service, removed and unresolved are not in the table and give false, as
    // does the unused 3.
    for (int16_t code : kNameCodes)
        if (code == theCode)
            return true;
    return false;
}
