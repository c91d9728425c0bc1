// The publics of the linker, as far as VI records use them: an object
// published under a name and a link class, found again by both. Until the
// linker binds references to publics, the publics are one chain.
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
struct Public {
  Public *next;
  void *object;
  LinkerName *name;
  uInt32 linkClass;
};

Public *gPublics;
}  // namespace

MgErr LinkAddPublic(LinkerName *name, uInt32 linkClass, void *object) {
  if (!name || !object) return kErrArg;
  auto *p = reinterpret_cast<Public *>(AZNewPClr(sizeof(Public)));
  if (!p) return kErrMemFull;
  *p = Public{gPublics, object, name, linkClass};
  gPublics = p;
  ++name->count;
  return kErrNone;
}

void LinkRemovePublics(void *object) {
  for (Public **link = &gPublics; *link;) {
    Public *p = *link;
    if (p->object != object) {
      link = &p->next;
      continue;
    }
    *link = p->next;
    ReleaseLinkerName(p->name);
    AZDisposePtr(reinterpret_cast<UPtr>(p));
  }
}

void *LinkFindPublic(ConstPStr name, uInt32 linkClass) {
  if (!name) return nullptr;
  for (const Public *p = gPublics; p; p = p->next)
    if (p->linkClass == linkClass && PStrCaseCmp(p->name->name, name) == 0) return p->object;
  return nullptr;
}
