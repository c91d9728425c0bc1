// Script tables ('SFTB'): the record of a script server that a script
// node's data space refers to by the server's file name. The server is
// loaded from the "script" folder beside the engine and bound by name into
// a cleared record; its first word is 1 when the server is complete enough
// to run scripts. The record goes, with its library, when its public does.
#include "objheap/heap/objheap_internal.h"
#include "zr/extcode.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/script_node.h"

namespace {
// The record: the server record and a spare word.
constexpr int32 kScriptTableSize = 104;
static_assert(sizeof(ScriptServerRec) <= kScriptTableSize);
}  // namespace

namespace objheap {

int32 LinkLoadScriptTable(ConstPStr name, const TypeDesc *qualifier) {
  ExtLibModule library = nullptr;
  if (LoadScriptServer(name, &library) != kErrNone) return kLoadStatusFailed;  // no such server
  UPtr table = DSNewPClr(kScriptTableSize);
  if (!table) {
    UnloadExternalLib(library);
    return kLoadStatusFailed;
  }
  auto *server = reinterpret_cast<ScriptServerRec *>(table);
  BindScriptServer(library, server);
  server->word0 = ScriptServerIncomplete(server, 0) ? 0 : 1;
  if (LinkCreatePublic(table, name, kLinkScriptTable, qualifier, nullptr, nullptr) != kErrNone) {
    LinkReleaseScriptTable(table);
    return kLoadStatusFailed;
  }
  return kLoadStatusPresent;
}

void LinkReleaseScriptTable(void *table) {
  if (!table) return;
  auto *server = static_cast<ScriptServerRec *>(table);
  if (server->library) UnloadExternalLib(server->library);
  DSDisposePtr(static_cast<UPtr>(table));
}

}  // namespace objheap
