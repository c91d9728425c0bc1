// What the object heaps need of the data-sharing client: the bindings a
// VI's panel objects hold to shared data.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"
#include "zr/vi.h"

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

// One binding of a panel's binding list (a DS handle {i32 count, count
// bindings} at the VI's dataSharingBindings): a control bound to a URL.
struct FluxportBinding {
  UHandle url;  // DS long string
  int32 flags;  // bit 0 publish, bit 1 subscribe, bit 7 enabled
  int32 dataIndex;
  int32 control;     // the control's front-panel data controller
  void *connection;  // the binding's connection, null while none is made
};
static_assert(sizeof(FluxportBinding) == 20);
// The binding of the data controller (dataIndex -1: found by controller)
// in the VI's binding list; null when there is none or the list is not
// sound.
FluxportBinding *FindFluxportBinding(VI *vi, int32 dataIndex, int32 controller);
// The state of the binding's connection (1 to 5) into *state: 0, or
// kFluxportNotAvailable when no client serves the connection (no
// connection is made yet, so always).
constexpr int32 kFluxportNotAvailable = int32(0x800401F8);
int32 FluxportConnectionState(const FluxportBinding *binding, int32 *state);
void ResetRecordedDataSharing(void);
