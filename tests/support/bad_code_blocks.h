// Code blocks written by the fixture tool with one fault each that the
// patcher and activation must refuse: routine words and relocated words
// outside the block, slots outside the table or without a routine, patch
// lists that leave the block or have no end, trailers outside the block
// and a block shorter than its header. Every other word of each block is
// well formed.
#pragma once

#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"

namespace vifix {

struct BadCodeBlock {
  std::string what;
  Bytes bytes;
};

std::vector<BadCodeBlock> BadCodeBlocks();

}  // namespace vifix
