// The error-cluster routine of routine slot 759: compiled code that fails
// in a node fills its error cluster with the name the node keeps (a long
// string), or, when it keeps none, with the node's name from the engine's
// diagram name list.
#include <string>

#include "zr/error_cluster.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"

MgErr SetErrorFromNodeName(UPtr cluster, int32 status, int32 code, LStrHandle nodeName, int32 nodeIndex,
                           UPtr chainContext) {
  const int32 room = nodeName && *nodeName ? DSGetHandleSize(reinterpret_cast<UHandle>(nodeName)) - 4 : 0;
  const int32 length = room > 0 ? LStrLen(*nodeName) : 0;
  if (length <= 0 || length > room) return SetErrorFromStrList(cluster, status, code, nodeIndex, chainContext);
  // The source goes as a C string: the name up to its first NUL.
  const std::string source(reinterpret_cast<const char *>(LStrBuf(*nodeName)), size_t(length));
  return SetErrorCluster(cluster, status, code, kErrSourceCString, source.c_str(), chainContext);
}

void FillSubrLoadRoutineSlots(void **table) {
  const SlotRoutine slots[] = {{kSlotSetErrorFromNodeName, RoutineAddress(SetErrorFromNodeName)}};
  PutSlotRoutines(table, slots);
}
