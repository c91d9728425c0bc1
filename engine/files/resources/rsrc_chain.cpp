// A chain of resource sources searched in order under one refnum.
#include <new>
#include <vector>

#include "files/resources/rsrc_internal.h"
namespace {

// Passes each lookup to its members in order through First. Earlier members hide later ones that
// hold the same type and id.
class ResFileChain final : public ResLookup {
 public:
  ResFileChain(std::vector<ResLookup *> members, bool owns) : members_(std::move(members)), owns_(owns) {}
  ~ResFileChain() override { (void)Close(); }

  MgErr Close() override {
    // Only an owning chain closes and deletes its members; otherwise it just forgets them. The
    // list is emptied either way, so the destructor's Close does nothing after an explicit one.
    if (owns_) {
      for (ResLookup *member : members_) {
        (void)member->Close();
        delete member;
      }
    }
    members_.clear();
    return kErrNone;
  }
  MgErr Get(uInt32 type, int32 id, ResHolderRef *out) override {
    if (!out) return kErrArg;
    return First([&](ResLookup *m) { return m->Get(type, id, out); });
  }
  MgErr Exists(uInt32 type, int32 id, int32 *flag) override {
    if (!flag) return kErrArg;
    return First([&](ResLookup *m) { return m->Exists(type, id, flag); });
  }
  MgErr GetHandle(uInt32 type, int32 id, bool remember, UHandle *out) override {
    if (!out) return kErrArg;
    return First([&](ResLookup *m) { return m->GetHandle(type, id, remember, out); });
  }
  MgErr GetNamedHandle(uInt32 type, ConstPStr name, UHandle *out) override {
    if (!out) return kErrArg;
    return First([&](ResLookup *m) { return m->GetNamedHandle(type, name, out); });
  }
  MgErr GetListItem(const uInt8 **out, int32 id, int32 index, uInt32 type) override {
    if (!out) return kErrArg;
    return First([&](ResLookup *m) { return m->GetListItem(out, id, index, type); });
  }
  // The chain has no holders of its own, so a handle is not found through it.
  MgErr FindByHandle(UHandle, ResHolderRef *out) override {
    if (out) out->Reset();
    return kErrNoSuchRes;
  }

 private:
  // Only kErrNoSuchRes moves on to the next member. If the first of three answers that and the
  // second kErrMemFull, the third is not asked and kErrMemFull is returned.
  template <typename Ask>
  MgErr First(Ask ask) {
    for (ResLookup *member : members_) {
      const MgErr err = ask(member);
      if (err != kErrNoSuchRes) return err;
    }
    return kErrNoSuchRes;
  }

  std::vector<ResLookup *> members_;
  bool owns_;
};

}  // namespace

// Copies the array, so the caller's may go. On null the members are still the caller's, even with
// owns set.
ResLookup *NewResFileChain(ResLookup *const *members, int32 count, bool owns) {
  try {
    return new ResFileChain(std::vector<ResLookup *>(members, members + count), owns);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
