// The access lists of the servers, compiled from the entries of the
// configuration file ("+" allows, "-" denies the pattern that follows).
#pragma once

#include <string>
#include <vector>

#include "zr/types.h"

enum ServerAccessList { kVIServerTCPAccess, kVIServerVIAccess, kWebServerTCPAccess, kServerAccessListCount };

// `server` is kVIServerTCPAccess or kWebServerTCPAccess.
MgErr SrvrBuildTCPAccessList(ServerAccessList server, const std::vector<std::string> &entries);
MgErr SrvrBuildVIAccessList(const std::vector<std::string> &entries);
const std::vector<std::string> &SrvrAccessList(ServerAccessList list);
void SrvrFreeAccessLists(void);
