#pragma once
// The application shell's class names, for headers that only pass pointers or references.

class zzKesApp;
class zCommandKey;
class zCommandHandlerValue;
class zCommandDict;
class zCmdList;
class zCmdListIter;
class zCommandID;
class zCallback;
class zBureaucratCallback;
class zMDIAppDesktop;
class zzKestrinDocument;
class zDeferredClipboard;
class zFrameInit;
class zServInit;
class zKesToolbar;
