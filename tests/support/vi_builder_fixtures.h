// The named VI fixtures that the loader, linker and code-activation tests
// share, written by the VI builder (and by zrvifix for tests outside this
// tree). Each VI is a kind-4 VI in a "ZRIN" file under resource id 0.
//
//   min.vi         settings, "CPTM", "LIvi": no data space, no code, needs
//                  compiling, panel not loaded at open (execution state 1,
//                  none of the panel-loading bits set)
//   min-panel.vi   min.vi plus "FPHP" (a "Front Panel" of load id 1), "LIfp"
//                  and "DTHP" with type ID 1 = I32
//   callee.vi      as min.vi, its "CPTM" a cluster of one I32
//   caller.vi      as min.vi, its "LIvi" calling callee.vi: a "ZRIN" entry
//                  carrying the callee's "CPTM", the empty path
//   callee-ds.vi   a data space (the 336-byte header and one I32), default
//                  data, "LIds", code: an initialiser and a clump that
//                  return 0
//   caller-ds.vi   the same, calling callee-ds.vi, whose data space it keeps
//                  at offset 336 (a "VIDS" entry of its "LIds")
//   slot631.vi     a clump that calls routine slot 631 by call rel32 and by
//                  mov ecx, imm32; call ecx, stores both results at data-space
//                  offsets 336 and 340 and its own relocated address at 344,
//                  and returns 0
//   smallest.vi    the smallest runnable VI: a data space of the header,
//                  the layout record (48 words), room for the parameter
//                  table (7 words), the empty connector cluster and two
//                  I32 (source and destination); an initialiser that fills
//                  the standard procedures (slot 446) and sets entry 16 to
//                  the diagram; a diagram that copies the source into the
//                  destination with MoveBlock (slot 500) and returns to its
//                  element's entry
//   fixtures.qrb   a VI library of every VI above but smallest.vi
//   fixtures.exe   an application file: a stand-in launcher with that
//                  library appended
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/code_block_builder.h"
#include "tests/support/rsrc_builder.h"

namespace vifix {

// Data-space offsets the fixtures use (the header is 336 bytes).
constexpr uint32_t kDataSpaceHeaderSize = 336;
constexpr uint32_t kCalleeDataSpaceSlot = 336;
constexpr uint32_t kSlot631CallResult = 336;
constexpr uint32_t kSlot631RegisterCallResult = 340;
constexpr uint32_t kSlot631OwnAddress = 344;
constexpr int32_t kNotSupportedSlot = 631;
constexpr uint32_t kSmallestLayoutRecord = 336;
constexpr uint32_t kSmallestParamTable = 528;
constexpr int32_t kSmallestConnectorsIndex = 3;  // type-map element of the connectors
constexpr uint32_t kSmallestSource = 556;
constexpr uint32_t kSmallestDestination = 560;
constexpr uint32_t kSmallestDataSpaceSize = 564;

// Every fixture name, VIs first, then the library and the application.
std::vector<std::string> FixtureNames();
// The fixture's bytes; nothing for an unknown name.
std::optional<Bytes> Fixture(const std::string &name);

// The code of slot631.vi, with its labels "init" and "clump".
CodeBuilder Slot631Code();
// The code of smallest.vi, labels "init" and "diagram".
CodeBuilder SmallestCode();
// The code of callee-ds.vi and caller-ds.vi, labels "init" and "clump".
CodeBuilder ReturnZeroCode();

}  // namespace vifix
