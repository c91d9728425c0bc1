// Load and Unload of graphs and charts: the places of the graph's private
// data, of the colour data of the intensity kinds and of a chart's
// history, the chart mark, and the plot areas' off-screen image, which is
// made again when the graph is drawn.
#include "panel/objects/panel_load_internal.h"

using namespace panelload;

namespace {
constexpr DSPlaceWords kPrivWords = offsetof(PanelGraph, priv);
constexpr DSPlaceWords kHistoryWords = offsetof(PanelGraph, history);
constexpr DSPlaceWords kColourWords{offsetof(PanelGraph, colourPriv), offsetof(PanelGraph, colourPrivEntry)};
constexpr uInt32 kChartScalesToReset = 0x1000000;

bool IsChart(int16 kind) { return kind >= 101 && kind <= 199; }
// The intensity kinds keep colour data beside the plots.
bool HasColourData(int16 kind) { return kind == 3 || kind == 4 || (kind >= 104 && kind <= 106); }
}  // namespace

MgErr GraphLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelGraph))) return kErrNone;
  PanelRecord<PanelGraph>(heap, object)->plotImage = 0;
  const int16 kind = PanelRecord<PanelGraph>(heap, object)->kind;
  if (const MgErr err = LoadDSPlace(heap, object, kPrivWords)) return err;
  if (HasColourData(kind)) {
    if (const MgErr err = LoadDSPlace(heap, object, kColourWords)) return err;
  } else {
    ClearDSPlace(heap, object, kColourWords);
  }
  if (IsChart(kind)) {
    if (const MgErr err = LoadDSPlace(heap, object, kHistoryWords)) return err;
    PanelPartOf(heap, object)->flags |= kChartScalesToReset;
  }
  return DataObjectBaseLoad(heap, object);
}

MgErr GraphUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelGraph))) return kErrNone;
  if (const ImageID image = PanelRecord<PanelGraph>(heap, object)->plotImage) (void)IRelease(image);
  PanelRecord<PanelGraph>(heap, object)->plotImage = 0;
  return kErrNone;
}
