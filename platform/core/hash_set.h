#pragma once
// A hashed set of objects or 32-bit numbers, each member held once: an object is a member when an
// equal one (same Hash, then IsEqual) is not there already. Two sets compare equal when they hold
// equal members. A set made with Ownership::Owns owns its members: Remove and the destructor delete
// them (the styling sets and font caches of the text viewers work that way).

#include "platform/core/object.h"
#include "platform/core/hash_buckets.h"

#include <cstdint>
#include <memory>

class cSetIterator;

class cHashSet : public cObject {
    OV_CLASS(cHashSet, cObject)

    static constexpr uint32_t kDefaultBuckets = 17;

    enum class Ownership : uint8_t { Borrows, Owns };

    explicit cHashSet(uint32_t theBucketCount = kDefaultBuckets, Ownership theOwnership = Ownership::Borrows);
    ~cHashSet() override;
    cHashSet(const cHashSet&) = delete;
    cHashSet& operator=(const cHashSet&) = delete;

    // Adds theMember unless an equal member is there already: false then, and the set has not
    // taken theMember (an owning set leaves it to the caller).
    bool Add(cObject* theMember);
    bool Add(uint32_t theNumber);
    // The member equal to theObject; null when there is none.
    cObject* Find(const cObject& theObject) const;
    bool Includes(const cObject& theObject) const { return Find(theObject) != nullptr; }
    bool Includes(uint32_t theNumber) const;
    // Takes out the member equal to theObject (or theObject itself, should its hash have changed
    // since it was added); an owning set deletes that member. False when there is none.
    bool Remove(const cObject& theObject);
    bool Remove(uint32_t theNumber);
    // Empties the set; an owning set deletes its members.
    void RemoveAll();
    // Empties the set, deleting the members whether it owns them or not.
    void DeleteAll();

    uint32_t Count() const { return myBuckets.GetSize(); }
    bool IsEmpty() const { return Count() == 0; }
    bool IsOwner() const { return myOwnership == Ownership::Owns; }
    uint32_t GetBucketCount() const { return myBuckets.GetBucketCount(); }

    // A new iterator over the set; the caller owns it.
    std::unique_ptr<cSetIterator> CreateIterator() const;

    // Set equality: the other object is a set with as many members, each member of this set having
    // an equal one there. The hash depends only on the members, not on their order.
    bool IsEqual(const cObject& theOther) const override;
    uint32_t Hash() const override;

private:
    friend class cSetIterator;

    bool Holds(const cHashBuckets::Entry& theEntry) const;
    void DeleteMembers();

    cHashBuckets myBuckets;
    Ownership myOwnership;
};
