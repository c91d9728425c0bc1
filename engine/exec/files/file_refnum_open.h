// The open step that the open primitive and the datalog dialogs share:
// open the file, check a datalog's header against its record type, then
// make the refnum; and the discard of such a refnum when its datalog
// conversion fails.
#pragma once

#include "zr/file_prims.h"
#include "zr/type_desc.h"

// Opens the file at path with access and deny and, when recordType is not
// null, checks that it is a datalog of that record type (*needsConversion
// set when the file is of an older form). On success *refnum holds the open
// file; on any error the file is closed and *refnum is 0. The caller
// checks the arguments first and registers no clean-up here.
[[nodiscard]] MgErr OpenFileRefNum(Path path, int32 access, int32 deny, const TypeDesc *recordType,
                                   FileRefNum *refnum, Bool32 *needsConversion);

// Closes the refnum's file when it is still open (a failed conversion may
// have closed it), disposes the refnum and sets *refnum to 0.
void DiscardFileRefNum(FileRefNum *refnum);
