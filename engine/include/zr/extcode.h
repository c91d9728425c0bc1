// External code: shared libraries loaded by name, path or from the
// engine's folder, their functions bound by name or ordinal, and code
// resources ('ZRSB') prepared either as a relocatable image or as a whole
// library written to a temporary file.
//
// ELF libraries have no ordinals: a library that offers functions by
// ordinal exports the table "ZROrdinalTable" {u32 count, count function
// pointers}, ordinal n being entry n - 1.
#pragma once

#include <cstddef>

#include "zr/path.h"
#include "zr/types.h"

typedef void *ExtLibModule;  // NULL = none

// The header at the start of a prepared code resource (little-endian, the
// version big-endian in an image).
struct ExtCodeHeader {
  uInt32 word0;
  uInt32 word4;
  uInt32 kind;  // four characters, 'DRVR' for a device driver
  uInt32 version;
  void *entry;
  uInt32 unused20;
  uInt32 word24;
  ExtLibModule module;  // library form; NULL for an image
  uInt32 word32;
  void *routineTable;
  void *entryAddress;  // image: the entry point; library: the header itself
  void *driverEntries;
  int32 driverUses;
};
static_assert(sizeof(void *) != 4 || (offsetof(ExtCodeHeader, module) == 28 && offsetof(ExtCodeHeader, entryAddress) == 40 &&
                                       offsetof(ExtCodeHeader, driverUses) == 48));

ZR_EXPORT [[nodiscard]] MgErr LoadExternalLib(const char *name, ExtLibModule *module, PStr errorText);
ZR_EXPORT [[nodiscard]] MgErr LoadExternalLibByPath(Path path, ExtLibModule *module, PStr errorText);
ZR_EXPORT [[nodiscard]] MgErr LoadEngineFolderLib(const char *name, ExtLibModule *module);
ZR_EXPORT [[nodiscard]] MgErr LoadExternalFunc(const char *name, ExtLibModule *module, void **function);
ZR_EXPORT void UnloadExternalLib(ExtLibModule module);
ZR_EXPORT [[nodiscard]] MgErr PrepExternalCode(UHandle code, ExtCodeHeader **header, ConstPStr name,
                                               void *routineTable);
ZR_EXPORT void UnloadExternalCode(ExtCodeHeader *header);
ZR_EXPORT void SetZRCOREModule(ExtLibModule module);

// The compatibility routine table handed to external code; NULL until the
// execution engine installs it.
void *ExtCodeRoutineTable(void);
void ExtCodeSetRoutineTable(void *table);
