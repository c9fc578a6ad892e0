#pragma once
// Names of the item model's classes, for headers that only pass pointers or references.

class zOID;
struct zSOID;
class zTransferable;
class zStorable;
class zDBConstructors;
class zItemLocker;
class zHolder;
class zItemHolder;
class zFolderHolder;
class zSimpleList;
class zSimpleListIterator;
class ListOfULONG;
class ListOfUSHORT;
class ListOfzSOID;
class ListOfzOID;
class zPointerList;
class zPointerListIterator;
class ListOfcDynString;
class ListOfcFileSpec;
class zSimplezOIDList;
class zOIDListIterator;
class zSimplezOIDListIterator;
class zGlobalzOIDObject;
class zSelectorObject;
class zAttachmentFileSpec;
class ListOfzAttachmentFileSpec;
class zAttributeValue;
class zAttributeDescriptor;
class zAttributeList;
class zProperty;
class ListOfzProperty;
class zExtendedAttributeList;
class zItem;
class zItemSecondary;
class zItemCreationContext;
class zItemCreationContextCollection;
class zItemSurrogate;
class zNullItem;

// Service-layer classes that the bases name; they belong to the protocol.
class zWaiter;
class zCircuitKeeper;
class zCircuitManager;
class zCircuitPort;
