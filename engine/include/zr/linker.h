// What the VI records need of the linker: the shared, reference-counted
// names it holds once each, and the publics under which VIs and panel
// heaps are found by name and link class.
#pragma once

#include "zr/types.h"

// A linker name: one record per name (letter case aside), counted by its
// holders (publics, references, VI records).
struct LinkerName {
  LinkerName *next;  // next record of the same chain
  int32 count;       // holders
  PStr name;         // private copy, exactly as long as the name
};

constexpr int32 kLinkerNameChains = 751;

// The record of name (NULL: the empty name), made when there is none; the
// caller takes its own reference (count + 1). NULL, with the warning
// "Was not able to allocate new LinkerName.", when it cannot be made.
LinkerName *FindOrCreateLinkerName(ConstPStr name, int32 *bucket);
Bool32 LinkerNameExists(ConstPStr name);
// Drops one reference; the record goes with its last holder.
void ReleaseLinkerName(LinkerName *record);

// Publics: an object (a VI or a panel heap) published under a name and a
// link class ('ZRIN', 'ZRCC', 'FPHP'). Each public holds a reference to
// its name.
[[nodiscard]] MgErr LinkAddPublic(LinkerName *name, uInt32 linkClass, void *object);
// Removes every public of the object.
void LinkRemovePublics(void *object);
// The object published under name (letter case aside) and class; NULL
// when none is.
void *LinkFindPublic(ConstPStr name, uInt32 linkClass);
