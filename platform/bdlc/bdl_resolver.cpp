/*
 * Looks names up through one template that searches a map and calls the glue only on a miss. Each
 * kind of name has its own map, so an attribute and a command spelled alike keep separate answers.
 * A null callback table or function pointer counts as an unknown name, giving 0 or the all-zero
 * id.
 */
#include "platform/bdlc/bdl_resolver.h"

#include "platform/bdlc/bdl_tables.h"

#include <algorithm>
#include <cstring>

namespace {

template <class Answer, class Ask>
Answer Cached(std::map<std::string, Answer, std::less<>>& theCache, std::string_view theName, Ask theAsk)
{
    // The transparent comparator lets the search use the view as it is, and a string is built only
    // on a miss, where the callback needs its terminating NUL.
    auto found = theCache.find(theName);
    if (found != theCache.end())
        return found->second;
    std::string name(theName);
    Answer answer = theAsk(name.c_str());
    // Answers of 0 are stored too, so an unknown name does not reach the glue again.
    theCache.emplace(std::move(name), answer);
    return answer;
}

// A null pointer becomes the all-zero id; otherwise eight bytes are read from the glue's pointer.
BDLResolver::Oid Copy(const uint8_t* theBytes)
{
    BDLResolver::Oid id{};
    if (theBytes)
        std::memcpy(id.data(), theBytes, id.size());
    return id;
}

} // namespace

uint16_t BDLResolver::AttributeId(std::string_view theName)
{
    return Cached(myAttributes, theName, [&](const char* theText) -> uint16_t {
        return myCallbacks && myCallbacks->attributeId ? myCallbacks->attributeId(theText) : 0;
    });
}

uint16_t BDLResolver::CommandId(std::string_view theName)
{
    return Cached(myCommands, theName, [&](const char* theText) -> uint16_t {
        return myCallbacks && myCallbacks->commandId ? myCallbacks->commandId(theText) : 0;
    });
}

uint16_t BDLResolver::NamedStyle(std::string_view theName)
{
    return Cached(myStyles, theName, [&](const char* theText) -> uint16_t {
        return myCallbacks && myCallbacks->namedStyle ? myCallbacks->namedStyle(theText) : 0;
    });
}

BDLResolver::Oid BDLResolver::WellKnownObject(std::string_view theName)
{
    return Cached(myObjects, theName, [&](const char* theText) {
        return Copy(myCallbacks && myCallbacks->wellKnownObject ? myCallbacks->wellKnownObject(theText)
                                                                 : nullptr);
    });
}

BDLResolver::Oid BDLResolver::ItemByTitle(std::string_view theTitle)
{
    return Cached(myItems, theTitle, [&](const char* theText) {
        return Copy(myCallbacks && myCallbacks->itemByTitle ? myCallbacks->itemByTitle(theText) : nullptr);
    });
}

bool BDLResolver::IsNull(const Oid& theId)
{
    return std::all_of(theId.begin(), theId.end(), [](uint8_t b) { return b == 0; });
}
