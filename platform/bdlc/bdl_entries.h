#pragma once
// The seventeen entries of the book-design compiler, as the compiler glue finds them in the module
// registry under the module "pancomp.dll". One run exists at a time; its state (the callbacks, the
// input, the tables and the texts they point at, the line and token of the last report) is module
// state here. _initBDLC starts a run and _unInitBDLC ends it, freeing everything the run made.

#include "platform/bdlc/bdl_tables.h"

#include <cstdint>
#include <cstdio>

inline constexpr const char* kBDLCompilerModule = "pancomp.dll";

void BDLC_SetOVCallbacks(const BDLCallbacks* theCallbacks);
int BDLC_initBDLC();
void BDLC_unInitBDLC();
void BDLC_yyinSet(FILE* theInput);
FILE* BDLC_yyinGet();
int BDLC_yyparse();
void BDLC_yyrestart(FILE* theInput);
BDLSymbolEntry* BDLC_symtabGet();
void BDLC_symtabSet(BDLSymbolEntry* theTable);
uint16_t BDLC_nViewersGet();
void BDLC_nViewersSet(uint16_t theCount);
BDLViewerEntry* BDLC_viewertabGet();
void BDLC_viewertabSet(BDLViewerEntry* theTable);
int BDLC_linenoGet();
void BDLC_linenoSet(int theLine);
const char* BDLC_yytextGet();
void BDLC_yytextSet(const char* theText);

// The entry types, for the glue's lookups.
using BDLSetCallbacksEntry = void (*)(const BDLCallbacks*);
using BDLIntEntry = int (*)();
using BDLVoidEntry = void (*)();
using BDLFileSetEntry = void (*)(FILE*);
using BDLFileGetEntry = FILE* (*)();
using BDLSymbolTableGetEntry = BDLSymbolEntry* (*)();
using BDLSymbolTableSetEntry = void (*)(BDLSymbolEntry*);
using BDLCountGetEntry = uint16_t (*)();
using BDLCountSetEntry = void (*)(uint16_t);
using BDLViewerTableGetEntry = BDLViewerEntry* (*)();
using BDLViewerTableSetEntry = void (*)(BDLViewerEntry*);
using BDLLineSetEntry = void (*)(int);
using BDLTextGetEntry = const char* (*)();
using BDLTextSetEntry = void (*)(const char*);

// Registers the module and its entries with the module registry; called from main.
void RegisterBDLCompilerModule();
