// The execution-target manager's answer for a VI: with VIs run only on
// the local engine, it is the local executor's abort of the VI (the code
// also posted as VI notification 18 when an abort is asked for remotely).
#include "zr/main_event_services.h"
#include "zr/vi_run.h"

MgErr ExecIsVIActive(VI *vi) { return AbortVIByManager(vi); }
