// The engine's product version, kept as a note of the library file so the
// launcher can name it in its error box without calling into the engine.
#include "platform/modules/module_note.h"

ZR_PRODUCT_VERSION_NOTE(gProductVersionNote, "7.1.5");
