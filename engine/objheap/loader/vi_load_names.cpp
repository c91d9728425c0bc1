// The name a VI file's link info stores for the VI itself: a file renamed
// on disk still names its old name in 'LIvi', 'LIfp' and 'LIds', and the
// linker would publish the VI under that name. The loader marks such a VI
// modified and rewrites the name to the file's name in the copies of the
// blocks it detaches ('LIfp' is rewritten by the panel-heap reader). The
// file's own resources are left as they are: a resource marked changed
// could no longer be released or detached, and a read-only file keeps no
// change anyway.
//
// The name is the Pascal string at byte 6 of the block (after the section
// tag and its class), followed by a pad byte when that leaves the next
// field at an odd offset. Everything is checked against the block's size:
// the block comes from the file. LinkInfoSetOwnerName rewrites it.
//
// Each section of a VI's own block publishes the VI (or its data space)
// under the section's name, and a VI takes its publics back by its own
// name when it goes. A block with a section naming anything else would
// leave a public of a disposed VI or data space for a later load to bind:
// such a block does not read.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/strings.h"
#include "zr/vi.h"

namespace viload {
namespace {

constexpr int32 kNameAt = 6;

// Bytes of a name field of a name of length bytes, its pad included.
int32 FieldLength(int32 length) { return (1 + length + 1) & ~1; }

// The stored name, or NULL when the block cannot hold one.
ConstPStr StoredName(UHandle block) {
  if (!block || !*block) return nullptr;
  const int32 size = AZGetHandleSize(block);
  if (size <= kNameAt) return nullptr;
  ConstPStr name = *block + kNameAt;
  return kNameAt + FieldLength(name[0]) <= size ? name : nullptr;
}

// Whether every section of a checked block names the VI.
bool SectionsNameOnly(UHandle block, ConstPStr name) {
  LinkInfoReader reader(*block, AZGetHandleSize(block));
  while (reader.AtSection()) {
    LinkInfoSection section;
    if (reader.ReadSection(&section) != kErrNone || !PStrCaseEqual(section.name, name)) return false;
    for (uInt32 i = 0; i < section.entryCount; ++i) {
      LinkInfoEntry entry;
      if (reader.ReadEntry(&entry) != kErrNone) return false;
    }
    if (reader.ReadSectionEnd() != kErrNone) return false;
  }
  return true;
}

}  // namespace

bool LinkInfoNameDiffers(UHandle block, ConstPStr name) {
  ConstPStr stored = StoredName(block);
  return stored && !PStrCaseEqual(stored, name);
}

// Step 12.
void CheckLinkInfoNames(Load &load) {
  UHandle h = nullptr;
  if (RGet(load.file, kLinkInfoVIType, load.vi->rsrcId, &h) != kErrNone || !h) return;
  load.renamed = LinkInfoNameDiffers(h, load.name);
  (void)RRelease(h);
  if (load.renamed && !load.RemoteCopy()) (void)MarkVIModified(load.vi, nullptr, kLinkRenameModified);
}

MgErr DetachLinkInfo(Load &load, uInt32 type, UHandle *out) {
  MgErr err = ReadDetached(load.file, type, load.vi->rsrcId, out);
  const char *fault = nullptr;
  if (err == kErrNone && load.renamed) err = LinkInfoSetOwnerName(*out, load.name);
  if (err == kErrNone && LinkInfoCheck(**out, AZGetHandleSize(*out), &fault) != kErrNone) err = kErrBadData;
  if (err == kErrNone && !SectionsNameOnly(*out, load.name)) err = kErrBadData;
  if (err != kErrNone && *out) {
    AZDisposeHandle(*out);
    *out = nullptr;
  }
  return err;
}

}  // namespace viload
