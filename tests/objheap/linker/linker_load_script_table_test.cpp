// Script tables ('SFTB') loaded by the linker: the record of a server from
// the "script" folder beside the engine (the project's test servers),
// flagged when the server is complete; an unknown server is not loaded.
// The table goes with its public when its last client does.
#include "tests/objheap/code/subr_load_fixture.h"
#include "zr/script_node.h"

namespace {

TEST_F(SubrLoadTest, ScriptTablesAreTheRecordsOfTheirServers) {
  const struct {
    const char *server;
    int32 status;
  } cases[] = {
      {"zrsn_test_ex.so", kLoadStatusPresent},
      {"zrsn_test_plain.so", kLoadStatusPresent},  // without the message-taking entries: still complete
      {"no_such_server.so", kLoadStatusFailed},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.server);
    const PName name(c.server);
    EXPECT_EQ(LinkObjLoad(name.p(), kLinkScriptTable, nullptr, nullptr, kLinkDataSpace, nullptr, 0), c.status);
    LinkObj *pub = FindLinkObj(name.p(), kLinkScriptTable, nullptr);
    ASSERT_EQ(pub != nullptr, c.status == kLoadStatusPresent);
    if (!pub) continue;
    const auto *server = static_cast<const ScriptServerRec *>(pub->value);
    EXPECT_NE(server->library, nullptr);
    EXPECT_NE(server->entry[kSnExecute], nullptr);
    EXPECT_EQ(server->word0, 1u) << "complete";
    objheap::LinkDisposeUnusedTarget(pub);
    EXPECT_EQ(FindLinkObj(name.p(), kLinkScriptTable, nullptr), nullptr);
  }
}

}  // namespace
