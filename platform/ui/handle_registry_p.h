#pragma once
// The 16-bit handles by which messages and menu commands reach windows and menus: a handle names
// one object while it lives and is not handed out again until the counter comes round, so a stale
// handle finds nothing rather than another object. Private to platform/ui.

#include "platform/ui/verify_p.h"

#include <cstdint>
#include <unordered_map>

template <class Object>
class tHandleRegistry {
public:
    static tHandleRegistry& Get()
    {
        static tHandleRegistry theRegistry;
        return theRegistry;
    }

    uint16_t Add(Object* theObject)
    {
        UI_VERIFY(myObjects.size() < 0xFFFE);
        do {
            ++myNext;
        } while (myNext == 0 || myObjects.count(myNext));
        myObjects[myNext] = theObject;
        return myNext;
    }
    void Remove(uint16_t theHandle) { myObjects.erase(theHandle); }
    Object* Find(uint16_t theHandle) const
    {
        auto it = myObjects.find(theHandle);
        return it == myObjects.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<uint16_t, Object*> myObjects;
    uint16_t myNext = 0;
};
