// The access lists of the VI server and the web server, kept as the
// configuration file gives them until the servers check connections
// against them.
#include "zr/server_access.h"

namespace {
std::vector<std::string> gServerAccessLists[kServerAccessListCount];
}  // namespace

MgErr SrvrBuildTCPAccessList(ServerAccessList server, const std::vector<std::string> &entries) {
  if (server != kVIServerTCPAccess && server != kWebServerTCPAccess) return kErrArg;
  gServerAccessLists[server] = entries;
  return kErrNone;
}

MgErr SrvrBuildVIAccessList(const std::vector<std::string> &entries) {
  gServerAccessLists[kVIServerVIAccess] = entries;
  return kErrNone;
}

const std::vector<std::string> &SrvrAccessList(ServerAccessList list) { return gServerAccessLists[list]; }

void SrvrFreeAccessLists(void) {
  for (std::vector<std::string> &list : gServerAccessLists) list.clear();
}
