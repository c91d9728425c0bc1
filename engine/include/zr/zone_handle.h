// A handle together with the zone it belongs to, for code that holds
// handles of either zone (resource files, archives).
#pragma once

#include "zr/types.h"

class ZoneHandle {
 public:
  // Zone kinds: 1 and 3 are AZ, 2 is DS.
  enum : int32 { kAZ = 1, kDS = 2, kAZOther = 3 };

  ZoneHandle(UHandle h, int32 kind) : h_(h), kind_(kind) {}

  // The handle's data; NULL without a handle.
  UPtr Data() const { return h_ ? *h_ : nullptr; }
  // The handle's size through its zone; 0 without a handle or for an
  // unknown kind.
  int32 Size() const;
  // Disposes the handle through its zone and forgets it. An unknown kind
  // only forgets the handle and answers 3.
  MgErr Dispose();

  bool operator==(UHandle h) const { return h_ == h; }

 private:
  UHandle h_;
  int32 kind_;
};
