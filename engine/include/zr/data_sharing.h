// What the object heaps need of the data-sharing client: the bindings a
// VI's panel objects hold to shared data.
#pragma once

#include "zr/objheap.h"
#include "zr/type_desc.h"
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
// Panels hold no bindings yet: the calls of the two above are recorded,
// and those of the three below.
struct DataSharingRecord {
  int32 panelDrops;
  ObjHeap lastPanel;
  int32 listsDisposed;
  VI *lastListOwner;
  int32 publishes;        // PublishFluxport
  int32 lastPublished;    // its data index
  const void *lastValue;  // its value
  int32 echoEnds;         // FluxportEndEchoSuppress
  int32 valuesApplied;    // FluxportApplyValue
  int32 lastNoticeIndex;  // the data index of the last of the two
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

// A control's value changed: published to its data-sharing connection,
// the binding of the data controller in the binding list (a VI's
// dataSharingBindings) when its connection publishes and is enabled and
// is neither applying a value nor suppressing its echo. No connection is
// made yet (there is no data-sharing client), so nothing is published.
void PublishFluxport(void *bindings, int32 dataIndex, const void *value, const TypeDesc *type);
// The two update-queue notices of a binding, drained on the main thread
// (entries of types 5 and 6 for the data controller): the end of the
// binding's echo suppression, and a received value applied to its
// control. The binding is found by the data controller's index in the
// VI's binding list; without one, or when it has no connection (always,
// until a client exists), nothing is done. 1 when the data controller has
// a binding, else 0.
int32 FluxportEndEchoSuppress(VI *vi, int32 dataIndex);
int32 FluxportApplyValue(VI *vi, int32 dataIndex);
