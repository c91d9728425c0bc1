// The predefined fonts, set when the font table is made.
#include "zr/text.h"

FontIndex gSystemFont = -1;
