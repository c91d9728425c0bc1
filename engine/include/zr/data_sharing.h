// What the object heaps need of the data-sharing client: the bindings a
// VI's panel objects hold to shared data.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// Drops the binding of an object of a VI's front-panel heap that is being
// disposed.
void DataSharingDropBinding(VI *vi, ObjHeap heap, int32 object);

// Builds the panel's data-sharing binding list from the VI's stored 'DsEL'
// block and attaches the bindings. A block that does not read leaves the
// VI without bindings. The data-sharing client does not exist yet: no
// binding is made.
void DataSharingLoadBindings(VI *vi, UHandle block);
// Drops the bindings of every object of a VI's front-panel heap that is
// going.
void DataSharingDropPanelBindings(VI *vi, ObjHeap heap);
// Disposes a VI's binding list.
void DataSharingDisposeBindings(VI *vi);
// Panels hold no bindings yet: the calls of the two above are recorded.
struct DataSharingRecord {
  int32 panelDrops;
  ObjHeap lastPanel;
  int32 listsDisposed;
  VI *lastListOwner;
};
DataSharingRecord RecordedDataSharing(void);
void ResetRecordedDataSharing(void);
