// The text form of a variant that variant displays show: its value
// (recursively through arrays, clusters and nested variants) and then its
// attributes, one per line, in an AZ long string. Modes 1 and 3 describe
// (3 asks automation objects for their long form); any other mode gives an
// empty text.
#pragma once

#include "zr/variant.h"

// A new AZ long-string handle with the text of the variant (null is the
// empty variant), or null without memory. The caller frees it.
[[nodiscard]] LStrHandle ZrVariantText(const ZrVariant *v, int32 mode);
// Replaces the text of the AZ long string *h (made when null: 2 without
// memory) with the variant's; 1 for an insane variant. After an append
// fails the text holds what was appended before.
[[nodiscard]] MgErr ZrVariantTextCore(const ZrVariant *v, LStrHandle *h, int32 mode);
// Appends the text of one value of type td, with depth levels allowed.
[[nodiscard]] MgErr ZrValueText(LStrHandle h, const TypeDesc *td, const void *data, int32 depth, int32 mode);
