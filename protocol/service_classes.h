#pragma once
// The registration of the classes that arrive from the service, the reading of one arrival, and
// the fixed service id of the title-lookup folder.
//
// ReadArrival builds only what may come from the service, by the ranges the read entry dispatches
// on: below 1024 a storable (not a pod transfer object), 1024-1124 a pod transfer object, 1125
// and up a service message. Anything else registered under such an id (the store's bookkeeping
// objects, attribute lists) is refused, so a peer can never make an object run as a message.

#include "items/oid.h"

#include <memory>

class zTransferable;
class zDecompressor;

// The folder whose children the book-design name dictionaries look up by title: kind 1, byte 0 =
// 21, the home catalog.
inline constexpr zOID kTitleLookupFolderzOID{0x1005, 0, 0, 0, 0, 21};

// Registers the answers, the pod transfer objects and the arriving session messages as classes
// from the service, and gives the store's translator the new-id requests.
void RegisterServiceClasses();
// For the service end of the protocol only: registers every request the client sends as a class
// that may arrive.
void RegisterRequestClasses();

// One object from a wire-form stream, checked against its class id's range; the decoding error
// (nothing built) for bytes that do not make an allowed object.
std::unique_ptr<zTransferable> ReadArrival(zDecompressor& theSource);
