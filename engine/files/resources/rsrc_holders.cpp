// The bytes of a resource in their three kinds, the counted holders that
// callers keep, and the per-resource operations they forward to the file.
#include <new>

#include "files/resources/rsrc_internal.h"
#include "zr/memory.h"

namespace {

// Bytes in an AZ handle that the file owns.
class HandleData final : public ResData {
 public:
  explicit HandleData(UHandle h) : h_(h) {}
  ~HandleData() override {
    if (h_) AZDisposeHandle(h_);
  }
  void Forget() override { h_ = nullptr; }
  int32 Size() const override { return h_ ? AZGetHandleSize(h_) : 0; }
  UPtr Pointer() const override { return h_ ? *h_ : nullptr; }
  UHandle Handle() override { return h_; }
  bool IsHandle(UHandle h) const override { return h == h_; }

 private:
  UHandle h_;
};

// Bytes that stay where they are until a caller asks for a handle; the
// copy made then is kept and from then on stands for the resource.
class CopiedData : public ResData {
 public:
  ~CopiedData() override {
    if (copy_) AZDisposeHandle(copy_);
  }
  void Forget() override { copy_ = nullptr; }
  int32 Size() const override { return copy_ ? AZGetHandleSize(copy_) : SourceSize(); }
  UPtr Pointer() const override { return copy_ ? *copy_ : SourcePointer(); }
  UHandle Handle() override {
    if (!copy_) (void)AZNewHandleFromPtr(SourcePointer(), &copy_, SourceSize());
    return copy_;
  }
  bool IsHandle(UHandle h) const override { return h && h == copy_; }

 protected:
  virtual int32 SourceSize() const = 0;
  virtual UPtr SourcePointer() const = 0;

 private:
  UHandle copy_ = nullptr;
};

// Bytes inside the file's read-only view or in-memory image.
class ViewData final : public CopiedData {
 public:
  ViewData(const uInt8 *bytes, int32 length) : bytes_(bytes), length_(length) {}

 protected:
  int32 SourceSize() const override { return length_; }
  UPtr SourcePointer() const override { return const_cast<UPtr>(bytes_); }

 private:
  const uInt8 *bytes_;
  int32 length_;
};

// Bytes in a zone handle that the file owns.
class ZoneData final : public CopiedData {
 public:
  explicit ZoneData(ZoneHandle zh) : zh_(zh) {}
  ~ZoneData() override { (void)zh_.Dispose(); }

 protected:
  int32 SourceSize() const override { return zh_.Size(); }
  UPtr SourcePointer() const override { return zh_.Data(); }

 private:
  ZoneHandle zh_;
};

}  // namespace

ResData *NewHandleData(UHandle h) { return new (std::nothrow) HandleData(h); }
ResData *NewViewData(const uInt8 *bytes, int32 length) { return new (std::nothrow) ViewData(bytes, length); }
ResData *NewZoneData(ZoneHandle zh) { return new (std::nothrow) ZoneData(zh); }

ResHolder *ResHolder::New(DataHolder *data) { return new (std::nothrow) ResHolder(data); }

void ResHolder::Drop() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

MgErr DataHolder::Release() { return owner_ ? owner_->HolderRelease(this) : kErrNoSuchRes; }
MgErr DataHolder::MarkChanged() { return owner_ ? owner_->HolderMarkChanged(this) : kErrNoSuchRes; }
MgErr DataHolder::Detach() { return owner_ ? owner_->HolderDetach(this) : kErrNoSuchRes; }
MgErr DataHolder::SetAttrs(int32 attributes) {
  return owner_ ? owner_->HolderSetAttrs(this, attributes) : kErrNoSuchRes;
}
int32 DataHolder::EntrySize() { return owner_ ? owner_->HolderEntrySize(this) : -1; }
MgErr DataHolder::Info(int32 *id, uInt32 *type, PStr name) {
  return owner_ ? owner_->HolderInfo(this, id, type, name) : kErrNoSuchRes;
}
MgErr DataHolder::Attrs(int32 *attributes) {
  return owner_ ? owner_->HolderAttrs(this, attributes) : kErrNoSuchRes;
}
