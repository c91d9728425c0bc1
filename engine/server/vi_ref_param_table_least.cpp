// The least form of a VI reference's proxy-caller record. Each reference
// opened for calling needs a proxy caller of its own (a kind-8 VI whose data
// space stands for the VI's), so that two callers never run one data space
// at once; the VI server that makes them is not built, so a known
// reference answers 53 and no caller is handed a shared data space.
#include "zr/errors.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"

MgErr VIRefGetVIParamTable(uInt32 viRef, void **record) {
  if (record) *record = nullptr;
  if (!record || !ResolveVIRef(viRef)) return kErrBadVIRef;
  return kErrNotSupported;
}
