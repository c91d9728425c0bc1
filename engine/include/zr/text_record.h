// Text records: the text of a label, caption or text part with its runs
// of fonts and colours. Least form: a record loaded from a VI file holds
// the stored record's bytes as they were read.
#pragma once

#include "zr/resources.h"
#include "zr/text.h"
#include "zr/types.h"

typedef UHandle TextRecHandle;

// Reads the stored text record 'TRec' id (or 'TREC' id when there is
// none) from the file into a new DS handle in *record: 0, or the resource
// manager's error with *record null. A null record: 1.
[[nodiscard]] MgErr TLoad(ResRefnum file, UHandle text, int32 id, TextRecHandle *record, Bool32 checkScripts);
// Frees a text record; null does nothing.
void TDispose(TextRecHandle record);

// The font a stored font number names through the file's font table
// ('FTAB' 128). Least form: the font table's index is the number itself.
// 0; the resource manager's error when the file has no font table; 1 for
// a negative number.
[[nodiscard]] MgErr TLoadFontReference(ResRefnum file, int32 fontNumber, FontIndex *font);
