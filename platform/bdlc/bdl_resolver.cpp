#include "platform/bdlc/bdl_resolver.h"

#include "platform/bdlc/bdl_tables.h"

#include <algorithm>
#include <cstring>

namespace {

template <class Answer, class Ask>
Answer Cached(std::map<std::string, Answer>& theCache, const std::string& theName, Ask theAsk)
{
    auto found = theCache.find(theName);
    if (found != theCache.end())
        return found->second;
    Answer answer = theAsk();
    theCache.emplace(theName, answer);
    return answer;
}

BDLResolver::Oid Copy(const uint8_t* theBytes)
{
    BDLResolver::Oid id{};
    if (theBytes)
        std::memcpy(id.data(), theBytes, id.size());
    return id;
}

} // namespace

uint16_t BDLResolver::AttributeId(const std::string& theName)
{
    return Cached(myAttributes, theName, [&]() -> uint16_t {
        return myCallbacks && myCallbacks->attributeId ? myCallbacks->attributeId(theName.c_str()) : 0;
    });
}

uint16_t BDLResolver::CommandId(const std::string& theName)
{
    return Cached(myCommands, theName, [&]() -> uint16_t {
        return myCallbacks && myCallbacks->commandId ? myCallbacks->commandId(theName.c_str()) : 0;
    });
}

uint16_t BDLResolver::NamedStyle(const std::string& theName)
{
    return Cached(myStyles, theName, [&]() -> uint16_t {
        return myCallbacks && myCallbacks->namedStyle ? myCallbacks->namedStyle(theName.c_str()) : 0;
    });
}

BDLResolver::Oid BDLResolver::WellKnownObject(const std::string& theName)
{
    return Cached(myObjects, theName, [&] {
        return Copy(myCallbacks && myCallbacks->wellKnownObject ? myCallbacks->wellKnownObject(theName.c_str())
                                                                 : nullptr);
    });
}

BDLResolver::Oid BDLResolver::ItemByTitle(const std::string& theTitle)
{
    return Cached(myItems, theTitle, [&] {
        return Copy(myCallbacks && myCallbacks->itemByTitle ? myCallbacks->itemByTitle(theTitle.c_str()) : nullptr);
    });
}

bool BDLResolver::IsNull(const Oid& theId)
{
    return std::all_of(theId.begin(), theId.end(), [](uint8_t b) { return b == 0; });
}
