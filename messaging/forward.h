#pragma once
// The messaging classes' names, for headers that only pass pointers or references.

class zNoteMessage;
class zMailMsg;
class zLibraryMsg;
