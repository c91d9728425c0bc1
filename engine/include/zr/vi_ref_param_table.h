// The proxy caller of a VI reference opened for calling, and the
// parameter table of the calls made through it.
//
// Calls through a reference never run the VI's own data space for the
// caller: the reference gets a proxy caller, a VI of kind 8 whose data
// space holds one value per connector of the VI, a parameter table whose
// entries point at those values, and the synchronous-call record that
// RunVISynchronously needs. Running that data space runs the VI's diagram
// on the VI's data space; the caller writes its inputs through the
// table's data pointers before the run and reads its outputs through them
// afterwards. Each reference has its own proxy caller, so that two callers
// never share one table; it lives until the reference closes. Proxy
// callers are made and disposed on the main thread.
#pragma once

#include "zr/type_desc.h"
#include "zr/types.h"
#include "zr/vi_run_procs.h"

struct VI;
struct ZRVIRef;

// The proxy-caller record. Its first word is the handle of the data space
// to run (what the entry-point pool hands out).
struct ProxyCallerRec {
  UHandle dataSpace;   // the proxy VI's data space
  VI *proxy;           // the proxy VI (kind 8), bound to the VI it calls
  SynchCallRec synch;  // the data space's synchronous-call record
};

// 0 with *record the reference's proxy caller, made on first use and the
// same one afterwards; 1 for a missing record argument or a VI without a
// runnable data space; 2 without memory; 1026 for an id that names no
// reference, a reference that names no VI or one that is closing. *record
// is null on failure.
[[nodiscard]] MgErr VIRefGetVIParamTable(uInt32 viRef, void **record);
// The parameter table of a proxy caller's data space: the 7-word header,
// then per connector its data pointer and size word.
uInt32 *ProxyCallerParamTable(const void *record);
// Disposes the proxy caller of a reference being closed (none: nothing).
void VIRefDisposeProxyCaller(ZRVIRef *ref);

// Makes a proxy caller of callee: its VI, named after the callee with
// ".ProxyCaller", with a data space laid out from the callee's connectors
// (the first type of its connector pane when that is a function type, else
// the one its data space's layout names; none: no connectors) that stands
// for the callee's data space. 0; 1 for a callee without a
// runnable data space or with more connectors than a parameter table
// holds; 2 without memory, nothing left behind.
[[nodiscard]] MgErr PxCallerNew(VI *callee, ProxyCallerRec **out);
// Releases the connector values, the proxy VI with its data space and the
// record (null: nothing).
void DisposePxCallerClient(ProxyCallerRec *record);
