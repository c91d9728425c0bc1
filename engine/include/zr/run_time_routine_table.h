// The routine table of compiled code: compiled VI code calls engine
// routines by slot number through it, so the slot numbers are part of the
// interface between compiled code and the engine.
#pragma once

#include "zr/occurrences.h"
#include "zr/types.h"

constexpr int32 kRunTimeRoutineCount = 777;

enum RunTimeSlot : int32 {
  kSlotExtSinh = 0,
  kSlotExtCosh = 1,
  kSlotExtTanh = 2,
  kSlotExtASinh = 3,
  kSlotExtACosh = 4,
  kSlotExtATanh = 5,
  kSlotExtLnP1 = 6,
  kSlotExtPow = 7,
  kSlotExtExp2 = 8,
  kSlotCheckFPStat = 9,
  kSlotCxACos = 10,
  kSlotCxACosh = 11,
  kSlotCxASin = 12,
  kSlotCxASinh = 13,
  kSlotCxATan = 14,
  kSlotCxATanh = 15,
  kSlotPolarToRect = 16,
  kSlotRectToPolar = 17,
  kSlotCxRecip = 18,
  kSlotCxSinc = 19,
  kSlotCxCot = 20,
  kSlotCxTan = 21,
  kSlotCxTanh = 22,
  kSlotCxCos = 23,
  kSlotCxCosh = 24,
  kSlotCxDiv = 25,
  kSlotCxMantExp = 26,
  kSlotCxSin = 27,
  kSlotCxSinCos = 28,
  kSlotCxSinh = 29,
  kSlotRefObjGetName = 358,
  kSlotRefObjIntern = 359,
  kSlotRefObjSizeStringArray = 360,
  kSlotRefObjSizeU32Array = 361,
  kSlotRefObjToStringArray = 362,
  kSlotRefObjFromStringArray = 363,
  kSlotRefObjToU32Array = 364,
  kSlotRefObjFromU32Array = 365,
  kSlotRefObjCompare = 367,
  kSlotRefObjCompareString = 368,
  kSlotRefObjCompareSubString = 369,
  kSlotRTFileAccessRights = 386,
  kSlotRTArrayToPath = 387,
  kSlotRTBuildPath = 388,
  kSlotRTFileClose = 389,
  kSlotRTFileCopy = 390,
  kSlotRTFileDelete = 391,
  kSlotRTFileEOF = 392,
  kSlotRTFileInfo = 393,
  kSlotRTFileFlush = 394,
  kSlotRTDefaultDataDir = 395,
  kSlotRTListFolder = 396,
  kSlotRTFileLockRange = 397,
  kSlotRTFileMove = 398,
  kSlotRTFileCreateDatalog = 399,
  kSlotRTNewFolder = 400,
  kSlotRTFileOpen = 401,
  kSlotRTPathToArray = 402,
  kSlotRTPathType = 403,
  kSlotRTRefNumToPath = 404,
  kSlotRTFileSetPos = 405,
  kSlotRTStripPath = 406,
  kSlotRTCopyPath = 407,
  kSlotFPVILib = 408,
  kSlotRTVolumeInfo = 409,
  kSlotRTFileWrite = 410,
  kSlotRTFileTypeCreator = 411,
  kSlotRTFileOpenCreateReplace = 412,
  kSlotRTFileReadAuto = 413,
  kSlotScanFromFile = 414,
  kSlotFormatIntoFile = 415,
  kSlotRTFileRead = 416,
  kSlotIsRefNumOfKind = 417,
  kSlotFEmptyPath = 418,
  kSlotFNotAPath = 419,
  kSlotFTextToPath = 420,
  kSlotFPathCmpLexical = 421,
  kSlotFIsAPath = 422,
  kSlotFIsEmptyPath = 423,
  kSlotFPathToDSString = 424,
  kSlotFStringToPath = 425,
  kSlotRTTempDir = 426,
  kSlotEnQDeferred = 427,
  kSlotMergeAllDeferred = 428,
  kSlotVIEntrance = 430,
  kSlotSchedQE = 431,
  kSlotCondSchedClmp = 432,
  kSlotVIExit = 433,
  kSlotEnqPrRunQ = 435,
  kSlotResetDS = 436,
  kSlotUnitAccess = 437,
  kSlotRTPostUIProc = 438,
  kSlotAutoSetPITool = 439,
  kSlotGetSetZRInfo = 441,
  kSlotSubroutineEnter = 443,
  kSlotSubroutineExit = 444,
  kSlotHardWaitUntil = 445,
  kSlotFillStdVIProcs = 446,
  kSlotGeneratedCodeFailure = 451,
  kSlotInitDSLayout = 452,
  kSlotReleaseDSBuffers = 453,
  kSlotSetDefaultsAndShow = 454,
  kSlotSubVIFastEntry = 455,
  kSlotRTSetCleanupProc = 456,
  kSlotOpenPanelOnCall = 457,
  kSlotGetCallChain = 467,
  kSlotSetErrorCluster = 468,
  kSlotSetErrorFromStrList = 469,
  kSlotSetErrorWithArg = 470,
  kSlotDBPrintf = 471,
  kSlotStopHere = 472,
  kSlotOccur = 473,
  kSlotAllocOccur = 474,
  kSlotDeallocOccur = 475,
  kSlotAllocOccurHdlr = 476,
  kSlotDeallocOccurHdlr = 477,
  kSlotCancelOnOccur = 478,
  kSlotOccurFireHandlerTimeout = 479,
  kSlotBindOccurHdlr = 480,
  kSlotHandlerTimedOut = 481,
  kSlotOnOccurrence = 482,
  kSlotOccurAtTime = 483,
  kSlotOccurWaitTimeout = 484,
  kSlotOccurWaitOrAt = 485,
  kSlotLockFlat = 490,
  kSlotUnlockUnflat = 491,
  kSlotAZDisposePtr = 493,
  kSlotDSDisposeHandle = 494,
  kSlotDSDisposePtr = 495,
  kSlotDSNewHClr = 496,
  kSlotDSSetHandleSize = 497,
  kSlotClearMem = 498,
  kSlotSwapBlock = 499,
  kSlotMoveBlock = 500,
  kSlotConvertNum = 516,
  kSlotLStrToPOrCStr = 517,
  kSlotPOrCStrToLStr = 518,
  kSlotQSort = 540,
  kSlotQSort2 = 541,
  kSlotArrayToSpreadsheetString = 550,
  kSlotSpreadsheetStringToArray = 551,
  kSlotMilliSecs = 555,
  kSlotTimeInSecs = 556,
  kSlotSecsToDate = 557,
  kSlotQJTimeToDateRec = 558,
  kSlotDateToSecs = 559,
  kSlotGetFloat64Time = 560,
  kSlotRTDateString = 561,
  kSlotRTTimeString = 562,
  kSlotFormatDateTimeString = 563,
  kSlotCompareStringBytes = 564,
  kSlotLStrHandleCmp = 565,
  kSlotLStrHandleCaseCmp = 566,
  kSlotLStrBufCmp = 567,
  kSlotLStrBufCaseCmp = 568,
  kSlotUpperCaseLStr = 569,
  kSlotLowerCaseLStr = 570,
  kSlotUpperCaseBuf = 571,
  kSlotLowerCaseBuf = 572,
  kSlotToUpper = 573,
  kSlotToLower = 574,
  kSlotLexicalClass = 575,
  kSlotScanFromString = 576,
  kSlotFormatIntoString = 577,
  kSlotScanStringForTokens = 580,
  kSlotMatchPattern = 581,
  kSlotCompilePattern = 582,
  kSlotFormatValue = 583,
  kSlotScanValue = 584,
  kSlotPickLine = 585,
  kSlotMatchFirstString = 586,
  kSlotMatchTrueFalseString = 587,
  kSlotNumberToDecimalString = 588,
  kSlotNumberToUnsignedDecimalString = 589,
  kSlotNumberToExponentialString = 590,
  kSlotNumberToFractionalString = 591,
  kSlotNumberToHexadecimalString = 592,
  kSlotNumberToOctalString = 593,
  kSlotNumberToEngineeringString = 594,
  kSlotDecStrToNum = 595,
  kSlotScanUnsigned = 596,
  kSlotScanHex = 597,
  kSlotScanOct = 598,
  kSlotScanFloat = 599,
  kSlotWIsAtRootLevel = 601,
  kSlotRandomGen = 603,
  kSlotQuitIfStandalone = 604,
  kSlotScriptNodeExec = 605,
  kSlotScriptNodeCleanup = 606,
  kSlotScriptNodeInit = 607,
  kSlotCBRPrepareCall = 625,
  kSlotVIRefFinishNativeCall = 626,
  kSlotCloseAppRef = 627,
  kSlotCloseVIRef = 628,
  kSlotZRObjRefRelease = 629,
  kSlotNotSupportedFirst = 631,  // 631 to 633: NotSupportedRoutine
  kSlotNotSupportedLast = 633,
  kSlotErrorDialogCheck = 691,
  kSlotExtFuncGuardedCall = 703,
  kSlotRelaunchInit = 662,
  kSlotRelaunchLock = 663,
  kSlotRelaunchUnlock = 664,
  kSlotRelaunchDispose = 665,
  kSlotNotifierOpen = 666,
  kSlotNotifierClose = 667,
  kSlotNotifierStatus = 668,
  kSlotNotifierSend = 669,
  kSlotNotifierLatestSequence = 670,
  kSlotNotifierWait = 671,
  kSlotNotifierWaitMany = 672,
  kSlotNotifierTake = 673,
  kSlotNotifierStopWait = 674,
  kSlotNotifierUnwait = 675,
  kSlotQueueOpen = 677,
  kSlotQueueClose = 678,
  kSlotQueueStatus = 679,
  kSlotQueueInsert = 680,
  kSlotQueueRemove = 681,
  kSlotQueueRemoveAlt = 682,
  kSlotQueueFlush = 683,
  kSlotQueueStopRemoveWait = 684,
  kSlotQueueStopInsertWait = 685,
  kSlotEventLoggingSetHook = 705,
  kSlotEventLoggingGetFlags = 706,
  kSlotEventLoggingEnumLogEntry = 708,
  kSlotQJTimeNow = 730,
  kSlotSetErrorWithSource = 731,
  kSlotAllocOccurHdlrAnyThread = 744,
  kSlotHandlerMissedFiring = 745,
  kSlotRequestDeallocation = 746,
  kSlotCINCopyWizardTemplateFirst = 748,  // 748 to 755 and 758: CINCopyWizardTemplate
  kSlotCINCopyWizardTemplateLast = 755,
  kSlotCINCopyWizardTemplateNinth = 758,
  kSlotSetErrorFromNodeName = 759,
  kSlotAllocCountingOccurHdlr = 760,
  kSlotStartNewExtraESystem = 762,
  kSlotStopExtraESystem = 763,
  kSlotTimedLoopWait = 769,
  kSlotTimedLoopSetup = 770,
  kSlotTimedLoopActivate = 771,
  kSlotTimedLoopDeactivate = 772,
  kSlotTimedLoopAbort = 773,
};

// The table of kRunTimeRoutineCount routine addresses and, after them, a
// sentinel word that holds the table's own address. It is filled once, on
// the first call (thread-safe), and not written again. Every slot holds a
// routine of the engine's code: its routine, NonExistentRoutine for the
// slots that have none, or RoutineNotBuilt for those whose routine this
// engine does not offer yet.
void **RunTimeRoutineTable();

// The routine of the slots that have none: compiled code never calls it,
// so a call ends the process.
extern "C" [[noreturn]] void NonExistentRoutine(void);
// The mark of a slot whose routine is not built yet. Code that names such
// a slot is not activated (the VI is not runnable), so the routine is
// never reached; a call ends the process like one of an empty slot.
extern "C" [[noreturn]] void RoutineNotBuilt(void);
// Whether slot lies in the table and holds a routine that code may call:
// false for an empty slot and for one whose routine is not built yet, so
// that activation refuses code that names either.
bool RunTimeRoutineBuilt(int32 slot);
// The manager core's memory, occurrence, time, string and debug-print
// routines, and the path routines of the file manager, in the slots of the
// table that compiled code calls them by.
void FillManagerCoreRoutineSlots(void **table);
// Start-up check: a table whose sentinel is not its own address ends the
// process ("Callback table is out of sync").
void CheckRoutineTable(void);

// The engine's information record that GetSetZRInfo operation 4 answers.
struct ZRInfoRecord {
  uInt32 version;  // the engine version word
  int32 routineCount;
  void **routineTable;
};
// The per-thread information routine (slot 441), on the calling thread's
// execution context, whose info slot points at a word: 0 reads the word,
// 1 stores value into it and answers the old word, 2 points the slot at
// value (answers 0), 3 answers the slot's pointer advanced by one word, 4
// the information record's address. Any other operation, and 0 and 1 on a
// thread without a context or with an empty slot, answer 0.
ZR_EXPORT int32 GetSetZRInfo(int32 operation, int32 value);
// Routines of the engine core reached only through the table: 451 reports
// a failed check of generated code (file: the VI's name, line: the code)
// and answers 0; 484 arms a handler with a time-out; 485 arms one and,
// when that worked and a timed occurrence is given, fires that occurrence
// at time: the first non-zero result.
extern "C" int32 GeneratedCodeFailure(UPtr ds, int32 code);
extern "C" MgErr OccurWaitTimeout(OccurHdlr handler, int32 ignorePast, int32 timeout);
extern "C" MgErr OccurWaitOrAt(OccurHdlr handler, int32 ignorePast, Occurrence timed, uInt32 time);
