#pragma once
// Names of the object store's classes, for headers that only pass pointers or references.

class zLinearizer;
class zDecompressor;
class zLinearizerSettings;
struct zPodInfo;
class zHashTable;
class zCacheEntry;
class zHashTableIter;
class zPodReader;
class zPodWriter;
