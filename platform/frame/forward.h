#pragma once
// Class names of the framing services, for headers that only pass pointers or references.

class cAppUser;
class cBlockCompressor;
class cBlockExpander;
class cChore;
class cChoreScheduler;
class cDate;
class cErrorMessage;
class cFrameApp;
class cFrameEvent;
class cFrameEventObject;
class cFrameLog;
class cLibrary;
class cLogPresenter;
class cMessageBox;
class cModule;
class cModuleRegistry;
class cNoticePresenter;
class cNoticeTexts;
class cSubsystemInit;
class cTimeStamp;
class xKesGeneral;
class xModuleNotFound;
class xEntryNotFound;
