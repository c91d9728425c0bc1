// The least form of the execution-target manager: VIs run only on the
// local engine, where no target keeps one active between runs.
#include "zr/main_event_services.h"

MgErr ExecIsVIActive(VI * /*vi*/) { return kErrNone; }
