// Drags from another program, injected into the headless desktop: files or
// a text carried onto a screen point (and moved on, left or dropped) as
// the system's drag loop would, through the windows' drop targets.
#pragma once

#include <string>
#include <vector>

#include "platform/com_objects.h"

namespace drag_kit {
// A drag of files or of a text in progress.
class Drag {
 public:
  static Drag Files(const std::vector<std::string> &names) { return Drag(platform::NewFileDataObject(names)); }
  static Drag Text(const std::string &text) { return Drag(platform::NewTextDataObject(text)); }
  Drag(const Drag &) = delete;
  Drag &operator=(const Drag &) = delete;
  ~Drag() {
    if (data_) data_->vtbl->Release(data_);
  }

  bool Made() const { return data_ != nullptr; }
  // The effects the targets answer: DROPEFFECT_COPY or DROPEFFECT_NONE.
  uint32_t MoveTo(int x, int y) { return session_.Move(platform::POINT{x, y}); }
  uint32_t DropAt(int x, int y) { return session_.Drop(platform::POINT{x, y}); }
  void Cancel() { session_.Leave(); }

 private:
  explicit Drag(platform::IDataObject *data) : data_(data), session_(data) {}
  platform::IDataObject *data_;
  platform::DragSession session_;
};
}  // namespace drag_kit
