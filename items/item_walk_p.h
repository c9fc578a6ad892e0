#pragma once
// The guard of the item model's walks over parents and children. Stored parents and children
// can form a cycle (a service list that names a folder's ancestor among its children, a damaged
// record), and every such walk recurses; each walk kind keeps the ids on its current path, and an
// id met again on it is not walked a second time.

#include "items/oid.h"

#include <set>

class zItemWalk {
public:
    // The ids on the path of one kind of walk.
    using Path = std::set<zOID>;

    zItemWalk(Path& thePath, const zOID& theID) : myPath(thePath), myID(theID), myEntered(thePath.insert(theID).second) {}
    ~zItemWalk()
    {
        if (myEntered)
            myPath.erase(myID);
    }
    zItemWalk(const zItemWalk&) = delete;
    zItemWalk& operator=(const zItemWalk&) = delete;

    // False when the id was on the path already: the walk must not go on from it.
    explicit operator bool() const { return myEntered; }

private:
    Path& myPath;
    zOID myID;
    bool myEntered;
};
