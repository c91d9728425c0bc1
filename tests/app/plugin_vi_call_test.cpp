// A plug-in VI called for a decision: the VI runs and its boolean output,
// named by item 2 of string list 18401, is the decision.
#include "fixtures/rsrc_builder.h"
#include "tests/server/call_instrument_fixture.h"
#include "zr/quit.h"

namespace {
using namespace calltest;

class PluginVICallTest : public CallTest {
 protected:
  void AddEngineResources(RsrcBuilder &engine) override {
    CallTest::AddEngineResources(engine);
    engine.Add("STR#", 18401, StringList({"plug-in", "continue"}));
  }
};

TEST_F(PluginVICallTest, TheVIRunsAndItsBooleanOutputIsTheDecision) {
  struct Case {
    const char *file;
    bool answer;
    Bool32 before;
  };
  // Each answer is asked with the other value in the caller's word, so
  // that a call that did not run or copy back shows.
  const Case cases[] = {{"Yes.vi", true, 0}, {"No.vi", false, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Path path = WriteVI(c.file, PluginVI(c.file, c.answer));
    ASSERT_NE(path, nullptr);
    Bool32 decision = c.before;
    EXPECT_EQ(CallPluginVI(path, &decision), kErrNone);
    EXPECT_EQ(decision, c.answer ? 1 : 0);
    EXPECT_EQ(CallPluginVI(path, nullptr), kErrNone) << "the decision may be left unasked";
    const std::string name = std::string(1, char(std::strlen(c.file))) + c.file;
    VI *vi = FindVIByName(reinterpret_cast<ConstPStr>(name.c_str()));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(Runs(vi), 2);
    FDestroyPath(&path);
  }
}

TEST_F(PluginVICallTest, AMissingPlugInIsTheOpensErrorAndDecidesNothing) {
  const std::string missing = folder_ + "/Missing.vi";
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(missing.data()), int32(missing.size()), &path), kErrNone);
  Bool32 decision = 1;
  EXPECT_EQ(CallPluginVI(path, &decision), kErrViNotLoaded);
  EXPECT_EQ(decision, 1);
  FDestroyPath(&path);
}

TEST_F(PluginVICallTest, APlugInWithoutTheNamedOutputFails) {
  // A VI whose output has another name.
  Path path = WriteVI("Other.vi", VIWith("Other.vi", tdb::Function(0, {0}, {tdb::Scalar(kBoolean).Name("stop")}), {}));
  ASSERT_NE(path, nullptr);
  Bool32 decision = 1;
  EXPECT_EQ(CallPluginVI(path, &decision), kErrArg);
  EXPECT_EQ(decision, 1);
  FDestroyPath(&path);
}

}  // namespace
