// The least form of the error dialog of a VI that stopped with an error:
// it waits for the dialog VIs and the error-handler VI property.
#include "zr/debug.h"
#include "zr/main_event_services.h"

void ShowVIErrorDialog(VI * /*vi*/) { DPrintf("ShowVIErrorDialog: the error dialog is not built"); }
