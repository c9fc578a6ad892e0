#pragma once
// zInspectParameters: the creation record of an item viewer, handed to the factories of
// constructor kind 3. A collection fills one for a linked item that its layout embeds.

#include "items/oid.h"

#include <cstdint>
#include <memory>

class cObject;
class zNavigator;
class zBDElem;
class zBDLayout;

struct zInspectParameters {
    cObject* myDirector = nullptr;            // null for embedded viewers
    zOID myItemzOID;
    int32_t myBookDesignID = 0;               // 0: the enclosing item viewer's
    const zBDLayout* myLayout = nullptr;
    zNavigator* myNavigator = nullptr;
    int32_t myCursor = -1;                    // -1: make one
    int16_t myWindowID = -1;                  // -1: none
    uint16_t myTopLevel = 0;
    uint16_t myOwnsIndexBlock = 0;
    // The viewer's own running-index cell, which the factory moves into the viewer it makes.
    std::unique_ptr<uint16_t> myIndexBlock;
    uint16_t myReopen = 0;
    const zBDElem* myElementOfRecord = nullptr;
    uint16_t myLoadNow = 0;
    uint32_t myStateFlags = 0;
    uint16_t myStartLoadingArgument = 0;
    const zOID* myLinkzOID = nullptr;
    cObject* mySharedWaiter = nullptr;
};
