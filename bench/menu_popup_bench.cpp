// A pop-up menu of 40 items in one run: opened at a point, one item chosen
// by an injected pointer move and release, and closed (its window made,
// drawn, tracked and destroyed), against the same 40 rows, one of them
// highlighted, drawn into an off-screen pixmap (goal: within 3 times its
// cost).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_tracking.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/fonts.h"
#include "zr/images.h"

namespace {
constexpr int32 kItems = 40;
// Counted from 1, as is the item number that MDoPopup reports, so 19 rows lie above the click.
constexpr int32 kChosen = 20;

ListMenu *gMenu = nullptr;
ImageID gPixmap = 0;
// Events handed out in the current pop-up. It must be 0 before MDoPopup, or the run would begin
// with the release instead of the move.
int gStep = 0;

// The move onto item 20, then the release there.
void InjectedClick(WEventRec *event, int32) {
  *event = WEventRec{};
  // Read at each event, since every run opens a new window.
  const Rect w = MenuWindowGlobalRect(gMenu);
  const int32 row = gMenu->RowHeight();
  // The vertical coordinate comes first. With rows 16 high the point lies 2 + 19 * 16 + 8 = 314
  // below the window's top, in the middle of row 20.
  const Point p{int16(w.top + 2 + (kChosen - 1) * row + row / 2), int16(w.left + 10)};
  event->kind = gStep++ == 0 ? kEvtMouseMoved : kEvtMouseUp;
  std::memcpy(reinterpret_cast<uInt8 *>(event) + kEvtGlobalPoint, &p, 4);
}

// Empties the event queue, passing on the disposals and dropping other events. Called inside the
// timed loop, so that closing the window counts towards the run.
void DeliverDisposals() {
  WEventRec e;
  while (WGetNextEvent(&e)) {
    if (e.kind == kEvtDisposeWindow) (void)WSendEvent(&e);
  }
}

bool SetUp() {
  if (!drawing_port::Open(Rect{20, 20, 120, 220}) || TXInitFonts() != kErrNone) return false;
  InitMenuMetrics();
  const std::string title = "\4Menu";
  // The 7 is the menu's ID, which the benchmark expects back as the chosen value.
  if (ListMenu::Create(&gMenu, reinterpret_cast<ConstPStr>(title.data()), 7) != kErrNone) return false;
  for (int32 i = 1; i <= kItems; ++i) {
    const std::string name = "Item " + std::to_string(i);
    // A Pascal string: the length byte, then the text. "Item 20" becomes a byte of 7 and seven
    // characters.
    const std::string p = std::string(1, char(name.size())) + name;
    if (gMenu->InsertItem(reinterpret_cast<ConstPStr>(p.data()), nullptr, 0, nullptr, 0, -1, i, nullptr, 0)) {
      return false;
    }
  }
  // Must follow the last insertion and precede reading the bounds, which give the pixmap its size.
  gMenu->Measure();
  const Rect frame = gMenu->GetRect(kMROBounds);
  SetMenuHotMenus(false);
  SetMenuTrackSource(&InjectedClick);
  return ICreatePixmap(drawing_port::gWindow, &frame, 32, &gPixmap, 0) == kErrNone;
}

void TearDown() {
  // Unhooked before the menu goes, because InjectedClick reads gMenu.
  SetMenuTrackSource(nullptr);
  (void)IRelease(gPixmap);
  delete gMenu;
  TXFinishFonts();
  drawing_port::Close();
}

void PopUpChooseAndClose(benchmark::State &state) {
  const Rect at{40, 300, 40, 300};
  for (auto _ : state) {
    gStep = 0;
    int32 value = 0, item = 0;
    (void)MDoPopup(gMenu, &at, 0, &value, &item, 0, 0, 0, nullptr, 0);
    DeliverDisposals();
    if (value != 7 || item != kChosen) {
      state.SkipWithError("the injected click chose nothing");
      return;
    }
  }
}

void RowsIntoPixmap(benchmark::State &state) {
  for (auto _ : state) {
    gMenu->Measure();
    // Both benchmarks share gMenu, so the scroll fields are put back before each drawing, whatever
    // a pop-up left in them.
    gMenu->SetField(kMROVisibleRows, 0);
    gMenu->SetField(kMROFirstVisible, 1);
    ImagePortSave save{};
    IOpen(gPixmap, &save);
    ListMenuDrawInPort(gMenu, 0, 0, false, true);
    ListMenuDrawInPort(gMenu, 0, kChosen, true, false);
    (void)IClose(gPixmap, &save);
  }
}

// UseRealTime also adds "/real_time" to the benchmark's name, which the names given to PrintRatio
// must match.
BENCHMARK(PopUpChooseAndClose)->UseRealTime();
BENCHMARK(RowsIntoPixmap)->UseRealTime();
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "pop-up of 40 items chosen by a click / the rows drawn into a "
                                    "pixmap ratio",
                                    "PopUpChooseAndClose/real_time", "RowsIntoPixmap/real_time", 3.0);
                              },
                          .tearDown = TearDown});
}
