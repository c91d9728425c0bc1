/*
 * Builds both heap images the same way: the records are added, the image is built, and then the
 * root's word is patched in the finished bytes, because the value Object returns serves as the
 * record's offset in the image.
 */
#include "tests/support/vi_builder_heaps.h"

#include "tests/support/heap_image_builder.h"

namespace vifix {

Bytes FrontPanelHeap(uint32_t loadId) {
  heapimg::Builder heap("FPHP");
  const uint32_t root = heap.Object(kRootClass, 0, Bytes(kRootSize, 0));
  const uint32_t panel = heap.Object(kFrontPanelClass, loadId, Bytes(kFrontPanelSize, 0));
  Bytes image = heap.Root(root).Build();
  PutBig32(image, root + kRootTopObjectWord, panel);
  return image;
}

Bytes TypeHeap(const std::vector<Bytes> &storedDescriptors) {
  heapimg::Builder heap("DTHP");
  const uint32_t root = heap.Object(kRootClass, 0, Bytes(kRootSize, 0));
  heapimg::Fields list;
  list.U32(uint32_t(storedDescriptors.size()));
  // Descriptor k lands in list word k + 1, after the count.
  for (const Bytes &descriptor : storedDescriptors) list.U32(heap.Object(kTypeDescriptorClass, 0, descriptor));
  const uint32_t typeList = heap.Object(kListClass, 0, list.Data());
  Bytes image = heap.Root(root).Build();
  PutBig32(image, root + kRootTypeListWord, typeList);
  return image;
}

}  // namespace vifix
