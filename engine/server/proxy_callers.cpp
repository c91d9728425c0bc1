// Proxy callers of VIs, as far as the VI records ask about them.
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIHasOtherProxyCallers(const VI *vi, int32 *count) {
  const int32 n = vi ? vi->proxyCallers.Count() : 0;
  if (count) *count = n;
  return n > (vi && vi->currentProxyCaller ? 1 : 0);
}
