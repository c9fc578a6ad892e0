#pragma once
// Names of the book-design classes, for headers that only pass pointers or references.

class zBookDesignID;
class zBDKey;
class zBDKeyValue;
class zBDKeyInfo;
class zBDKeyTable;
class zBDCType;
class zBDPropType;
class zBDElem;
class zBDKeyValueCursor;
class zBDStyledKeyValueCursor;
class zBDStyle;
class zBDLayout;
class zBDElemCursor;
class ListOfzBDStyle;
class ListOfzBDLayout;
class IterOfzBDStyle;
class IterOfzBDLayout;
class zBDItem;
class zBDCompiler;
class zSelfDestructDict;
class zSectionTable;
class zNamedStylesTable;
class zNamedStyleID;
class zBookdInit;
