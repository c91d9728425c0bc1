// The linker (VIs publish themselves) and the type manager, started for a
// test where they are not up yet and ended by the same holder: both live
// in the memory zones, so left up they would outlive the zones that a
// later test's shutdown ends in the same process.
#pragma once

#include "data/type_heap/type_heap.h"
#include "zr/linker.h"

class VIRecordServices {
 public:
  [[nodiscard]] MgErr Start() {
    startedLinker_ = !gLinkHeap;
    MgErr err = InitLinker();
    startedTypeManager_ = !err && !TheTypeHeap();
    if (!err) err = InitTypeManager();
    return err;
  }
  // Ends what Start started; after the VIs are disposed.
  void End() {
    if (startedTypeManager_) DisposeTypeManager();
    if (startedLinker_) DisposeLinker();
    startedTypeManager_ = startedLinker_ = false;
  }

 private:
  bool startedLinker_ = false;
  bool startedTypeManager_ = false;
};
