// The file primitives' slots of the routine table.
#include "zr/file_prims.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Enters the file primitives in the routine table, one entry for each pair in the list. No size
// comes with table, so the caller must supply one that already has room for the highest slot
// listed here.
void FillFilePrimRoutineSlots(void **table) {
  // A pair carries its own slot, so its place in the list does not matter, but its two halves must
  // name the same routine. All addresses are stored in one common type, whatever the routine's
  // parameters, so the compiler cannot catch a mismatch. RTFileCopy and RTFileMove even take the
  // same parameters: with their addresses exchanged, a copy would remove its source.
  const SlotRoutine slots[] = {
      {kSlotRTFileAccessRights, RoutineAddress(RTFileAccessRights)},
      {kSlotRTArrayToPath, RoutineAddress(RTArrayToPath)},
      {kSlotRTBuildPath, RoutineAddress(RTBuildPath)},
      {kSlotRTFileClose, RoutineAddress(RTFileClose)},
      {kSlotRTFileCopy, RoutineAddress(RTFileCopy)},
      {kSlotRTFileDelete, RoutineAddress(RTFileDelete)},
      {kSlotRTFileEOF, RoutineAddress(RTFileEOF)},
      {kSlotRTFileInfo, RoutineAddress(RTFileInfo)},
      {kSlotRTFileFlush, RoutineAddress(RTFileFlush)},
      {kSlotRTDefaultDataDir, RoutineAddress(RTDefaultDataDir)},
      {kSlotRTListFolder, RoutineAddress(RTListFolder)},
      {kSlotRTFileLockRange, RoutineAddress(RTFileLockRange)},
      {kSlotRTFileMove, RoutineAddress(RTFileMove)},
      {kSlotRTFileCreateDatalog, RoutineAddress(RTFileCreateDatalog)},
      {kSlotRTNewFolder, RoutineAddress(RTNewFolder)},
      {kSlotRTFileOpen, RoutineAddress(RTFileOpen)},
      {kSlotRTPathToArray, RoutineAddress(RTPathToArray)},
      {kSlotRTPathType, RoutineAddress(RTPathType)},
      {kSlotRTRefNumToPath, RoutineAddress(RTRefNumToPath)},
      {kSlotRTFileSetPos, RoutineAddress(RTFileSetPos)},
      {kSlotRTStripPath, RoutineAddress(RTStripPath)},
      {kSlotRTCopyPath, RoutineAddress(RTCopyPath)},
      {kSlotFPVILib, RoutineAddress(FPVILib)},
      {kSlotRTVolumeInfo, RoutineAddress(RTVolumeInfo)},
      {kSlotRTFileWrite, RoutineAddress(RTFileWrite)},
      {kSlotRTFileTypeCreator, RoutineAddress(RTFileTypeCreator)},
      {kSlotRTFileOpenCreateReplace, RoutineAddress(RTFileOpenCreateReplace)},
      {kSlotRTFileReadAuto, RoutineAddress(RTFileReadAuto)},
      {kSlotRTFileRead, RoutineAddress(RTFileRead)},
      {kSlotIsRefNumOfKind, RoutineAddress(IsRefNumOfKind)},
      {kSlotRTTempDir, RoutineAddress(RTTempDir)},
      {kSlotRTDateString, RoutineAddress(RTDateString)},
      {kSlotRTTimeString, RoutineAddress(RTTimeString)},
  };
  PutSlotRoutines(table, slots);
}
