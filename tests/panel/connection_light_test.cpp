// The connection light of a control bound to shared data: a picture list
// whose shown item follows the state of the binding's connection. No
// client serves connections yet, so a bound control of a running VI shows
// its failure item, and an idle VI or an unbound control shows the item
// its value names.
#include <memory>

#include "tests/panel/panel_draw_fixture.h"
#include "zr/data_sharing.h"
#include "zr/memory.h"
#include "zr/vi.h"

namespace connection_light_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::PanelDrawTest;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

constexpr int16 kConnectionLight = 96;

class ConnectionLightTest : public PanelDrawTest {
 protected:
  void SetUp() override {
    PanelDrawTest::SetUp();
    vi_ = std::make_unique<VI>();
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(vi_.get()));
  }
  void TearDown() override {
    (void)DSDisposeHandle(static_cast<UHandle>(vi_->dataSharingBindings));
    vi_->dataSharingBindings = nullptr;
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
    vi_.reset();
    PanelDrawTest::TearDown();
  }
  // The VI's binding list with one enabled binding of the controller.
  void Bind(int32 controller) {
    UHandle list = DSNewHClr(4 + int32(sizeof(FluxportBinding)));
    ASSERT_NE(list, nullptr);
    const int32 count = 1;
    std::memcpy(*list, &count, 4);
    const FluxportBinding binding{nullptr, 0x80, -1, controller, nullptr};
    std::memcpy(*list + 4, &binding, sizeof binding);
    vi_->dataSharingBindings = list;
  }
  std::unique_ptr<VI> vi_;
};

// Items: 0 red, 1 yellow, 2 blue, each a three-pixel bar at (1, 1).
TEST_F(ConnectionLightTest, TheLightShowsTheItemOfTheConnectionState) {
  const struct {
    const char *name;
    bool bound, running;
    const char *picture;
  } cases[] = {
      {"bound, running: no client says, the failure item", true, true, R"(
          .....
          .bbb.
          .....
      )"},
      {"bound, idle: the value's item", true, false, R"(
          .....
          .rrr.
          .....
      )"},
      {"unbound, running: the value's item", false, true, R"(
          .....
          .rrr.
          .....
      )"},
  };
  const int32 control = Control(kClassBoolean, sizeof(PanelDDO), 0, D(0, 0, 5, 3));
  const int32 dco = OnPanel(control);
  constexpr int32 kItems = 3;
  const int32 light = Deco(control, kConnectionLight, D(1, 1, 3, 1), 0, 0, kTransparentColour, kClassBigMultiCosmetic,
                           int32(offsetof(PanelBigMultiCosmetic, pictures)) + kItems * 20);
  const DColor colours[kItems] = {kRed, kYellow, kBlue};
  for (int32 i = 0; i < kItems; ++i) {
    const int32 tag = OneBitTag({"###"});
    PanelBigMultiCosmetic *m = PanelRecord<PanelBigMultiCosmetic>(heap_, light);
    m->count = kItems;
    PanelBigPicture &item = (&m->pictures[0])[i];
    item.bounds = Device(1, 1, 4, 2);
    item.image = tag;
    item.word12 = int32(colours[i]);
    item.word16 = int32(kTransparentColour);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    (void)DSDisposeHandle(static_cast<UHandle>(vi_->dataSharingBindings));
    vi_->dataSharingBindings = nullptr;
    if (c.bound) Bind(dco);
    vi_->execState = c.running ? kExecStateRunning : kExecStateIdle;
    FillDevice(0, 0, 5, 3, kWhite);
    const uInt16 value = 0;
    (void)oDraw(heap_, light, ObjArg(&value), 0, kDrawNormal);
    const text_picture::Legend legend{{'.', kWhite}, {'r', kRed}, {'y', kYellow}, {'b', kBlue}};
    EXPECT_TRUE(Matches(c.name, 5, 3, legend, c.picture));
  }
}

}  // namespace connection_light_test
