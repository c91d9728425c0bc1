// Component objects of OLE start-up and drag and drop: initialisation
// answers, the drop-target registry and its references, file-drop blocks
// (with a hostile table) and the data objects of drops.
#include "platform/com_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/threads/com_apartment.h"
#include "tests/platform/window/window_test_kit.h"

namespace {
using namespace platform;

// Runs the body on a new thread, so that it starts without apartment.
template <typename Body>
void OnFreshThread(Body body) {
  // Joining before the return lets a body capture the caller's locals by reference, and makes its
  // checks finish before the caller goes on.
  std::thread thread(body);
  thread.join();
}

TEST(ComInitialisationTest, AnswersFromTheThreadsApartment) {
  OnFreshThread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    // OLE start adds an entry to the same count as CoInitialize, so three leaves follow, one of
    // them through OleUninitialize.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);  // a third entry of the same apartment
    OleUninitialize();
    CoUninitialize();
    CoUninitialize();
    // Every entry has left: the next one starts the apartment again.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
  OnFreshThread([] {
    ASSERT_EQ(ComEnterApartment(ComApartment::kMultithreaded), kComOk);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
    // A refused OLE start counts nothing: this does not leave the apartment.
    OleUninitialize();
    // The answer "already" shows that the entry made at the top is still open after the extra
    // OleUninitialize. This call adds a second entry, hence the two leaves below.
    EXPECT_EQ(ComEnterApartment(ComApartment::kMultithreaded), kComAlready);
    ComLeaveApartment();
    ComLeaveApartment();
  });
  // The reserved argument must be null. The refused call enters nothing, so the thread ends
  // without a leave.
  OnFreshThread([] { EXPECT_EQ(CoInitialize(reinterpret_cast<void *>(4)), E_INVALIDARG); });
}

// A counted IUnknown for the lock and registry references.
struct CountedTarget {
  // Must stay the first member: the counting functions receive a pointer to it and cast that back
  // to the whole CountedTarget.
  IDropTarget object;
  // Starts at 1 for the test's own reference, so whatever is above 1 is held by the registry, a
  // lock or a lookup.
  int references = 1;
  // Reaching zero is counted instead of freeing anything, because the target lives on the test's
  // stack.
  int destroyed = 0;
};
uint32_t PLATFORM_STDCALL CountedAddRef(IDropTarget *self) {
  return uint32_t(++reinterpret_cast<CountedTarget *>(self)->references);
}
uint32_t PLATFORM_STDCALL CountedRelease(IDropTarget *self) {
  auto *t = reinterpret_cast<CountedTarget *>(self);
  if (--t->references == 0) ++t->destroyed;
  return uint32_t(t->references);
}
// Just the AddRef and Release slots are filled. Registering, looking up, locking and revoking must
// manage with these two, as a call through one of the null slots would crash the test.
const IDropTargetVtbl kCountedVtbl = {nullptr, CountedAddRef, CountedRelease, nullptr, nullptr, nullptr, nullptr};

class DropRegistryTest : public window_test::WindowTest {};

TEST_F(DropRegistryTest, RegistrationNeedsOleAndHoldsOneReference) {
  const HWND window = Make(WS_POPUP);
  const HWND child = Make(WS_CHILD, RECT{0, 0, 5, 5}, window);
  CountedTarget target{{&kCountedVtbl}};
  auto *object = &target.object;
  // OLE is started per thread, so a fresh thread is refused whatever the test's own thread has
  // done.
  OnFreshThread([&] { EXPECT_EQ(RegisterDragDrop(window, object), CO_E_NOTINITIALIZED); });
  ASSERT_TRUE(Succeeded(OleInitialize(nullptr)));
  EXPECT_EQ(RegisterDragDrop(window, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(0x7FFF0000u, object), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
  ASSERT_EQ(RegisterDragDrop(window, object), S_OK);
  // One reference is the test's and one the registry's. The refused second registration below must
  // not add another.
  EXPECT_EQ(target.references, 2);
  EXPECT_EQ(RegisterDragDrop(window, object), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(target.references, 2);
  // The child finds its parent's target, with a reference for the caller.
  EXPECT_EQ(ComDropTargetFor(child), object);
  EXPECT_EQ(target.references, 3);
  object->vtbl->Release(object);
  EXPECT_EQ(CoLockObjectExternal(reinterpret_cast<IUnknown *>(object), 1, 0), S_OK);
  // After the caller's reference was released the count was 2, and the lock raises it to 3.
  // Unlocking brings it back to 2 and revoking to 1.
  EXPECT_EQ(target.references, 3);
  EXPECT_EQ(CoLockObjectExternal(reinterpret_cast<IUnknown *>(object), 0, 1), S_OK);
  EXPECT_EQ(RevokeDragDrop(window), S_OK);
  EXPECT_EQ(target.references, 1);
  EXPECT_EQ(ComDropTargetFor(child), nullptr);
  EXPECT_EQ(target.destroyed, 0);
  OleUninitialize();
}

TEST_F(DropRegistryTest, AcceptingFilesSetsTheExtendedStyleBit) {
  // The window starts with another extended style, so the checks show that switching file drops on
  // and off leaves the other bits alone.
  const HWND window = Make(WS_POPUP, 0, WS_EX_TOOLWINDOW);
  DragAcceptFiles(window, true);
  EXPECT_EQ(uint32_t(GetWindowLongA(window, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES);
  DragAcceptFiles(window, false);
  EXPECT_EQ(uint32_t(GetWindowLongA(window, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
}

TEST(ComSecurityTest, RecordedOnceThenTooLate) {
  // Another test of this program (OLE start) may have set it first.
  const HRESULT first = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 2, 2, nullptr, 0, nullptr);
  EXPECT_TRUE(first == S_OK || first == RPC_E_TOO_LATE) << first;
  const ComSecurity before = ComRecordedSecurity();
  EXPECT_TRUE(before.set);
  // Levels 5 and 3 differ from the 2 and 2 asked for above, so a late call that overwrote the
  // record would show in the comparisons below.
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 5, 3, nullptr, 0, nullptr), RPC_E_TOO_LATE);
  const ComSecurity after = ComRecordedSecurity();
  EXPECT_EQ(after.authnLevel, before.authnLevel);
  EXPECT_EQ(after.impLevel, before.impLevel);
  EXPECT_NE(after.authnLevel, 5u);
}

// A file-drop block written byte by byte from its layout.
HGLOBAL RawBlock(const std::vector<uint8_t> &bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  // An empty vector gives a zero-sized block with nothing to copy, so locking is skipped. The
  // caller owns the block, and the tests give it up with DragFinish.
  if (block && !bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  if (block && !bytes.empty()) (void)GlobalUnlock(block);
  return block;
}
// The 20 bytes hold the offset of the names at 0, the drop point at 4, the non-client flag at 12
// and the wide flag at 16. Fields not written here stay zero.
std::vector<uint8_t> Header(uint32_t offset, int32_t wide = 0) {
  std::vector<uint8_t> h(20, 0);
  std::memcpy(h.data(), &offset, 4);
  std::memcpy(h.data() + 16, &wide, 4);
  return h;
}
// The length is passed in because the names contain NULs, at which a plain C string would end.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const char *text, size_t length) {
  a.insert(a.end(), text, text + length);
  return a;
}

TEST(FileDropBlockTest, NamesCountsLengthsAndCopies) {
  const HDROP drop = NewFileDropBlock({"/tmp/a", "/srv/long name.txt", "/b"}, POINT{3, 4});
  ASSERT_NE(drop, 0u);
  // 20 header bytes, "/tmp/a\0" 7, "/srv/long name.txt\0" 19, "/b\0" 3, final NUL 1.
  EXPECT_EQ(GlobalSize(drop), 50u);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 18u);
  char buffer[32];
  EXPECT_EQ(DragQueryFileA(drop, 1, buffer, sizeof buffer), 18u);
  EXPECT_STREQ(buffer, "/srv/long name.txt");
  // The result is the number of characters copied, without the NUL: room for 4 gives 3. With room
  // for 0, as below, nothing is copied and the answer is 0.
  EXPECT_EQ(DragQueryFileA(drop, 0, buffer, 4), 3u);  // cut to the buffer, NUL-ended
  EXPECT_STREQ(buffer, "/tm");
  EXPECT_EQ(DragQueryFileA(drop, 2, buffer, 0), 0u);
  EXPECT_EQ(DragQueryFileA(drop, 3, buffer, sizeof buffer), 0u);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u);  // a finished handle is refused
  // Names are separated by NULs and the list ends at an empty one. An empty name would therefore
  // cut the list short, and a NUL inside a name would split it in two, so both are refused when
  // the block is built.
  EXPECT_EQ(NewFileDropBlock({"/a", ""}, POINT{}), 0u);
  EXPECT_EQ(NewFileDropBlock({std::string("/a\0b", 4)}, POINT{}), 0u);
}

TEST(FileDropBlockTest, HostileBlocksGiveWhatTheyHoldAndNoMore) {
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    UINT count;
    UINT firstLength;
  };
  // A name counts once its own NUL lies inside the block. In "/a\0/bc\0" both names are ended, so
  // the count is 2 even without the final NUL. Without the NUL after "/bc" that name is dropped
  // and 1 remains. In the gap case, offset 24 steps over the four x bytes to "/gap", of length 4.
  const Case cases[] = {
      {"empty block", {}, 0, 0},
      {"header cut short", std::vector<uint8_t>(19, 0), 0, 0},
      {"names offset past the end", Cat(Header(64), "/a\0\0", 4), 0, 0},
      {"names offset inside the header", Cat(Header(8), "/a\0\0", 4), 0, 0},
      {"wide names", Cat(Header(20, 1), "/\0a\0\0\0\0\0", 8), 0, 0},
      {"no final NUL", Cat(Header(20), "/a\0/bc\0", 7), 2, 2},
      {"last name without NUL", Cat(Header(20), "/a\0/bc", 6), 1, 2},
      {"names offset at the very end", Header(20), 0, 0},
      {"names after a gap", Cat(Cat(Header(24), "xxxx", 4), "/gap\0\0", 6), 1, 4},
  };
  for (const Case &c : cases) {
    const HDROP drop = RawBlock(c.bytes);
    ASSERT_NE(drop, 0u) << c.what;
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), c.count) << c.what;
    EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), c.firstLength) << c.what;
    // The count is also the first index past the last name, so this asks for a name just beyond
    // the end, or for name 0 in a block with none.
    EXPECT_EQ(DragQueryFileA(drop, c.count, nullptr, 0), 0u) << c.what;
    DragFinish(drop);
  }
}

TEST(DropDataObjectTest, OffersItsOneFormatAsFreshGlobalCopies) {
  IDataObject *files = NewFileDataObject({"/x", "/y"});
  IDataObject *text = NewTextDataObject("hello");
  ASSERT_NE(files, nullptr);
  ASSERT_NE(text, nullptr);
  const FORMATETC hdrop{CF_HDROP, 0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  const FORMATETC cfText{CF_TEXT, 0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // The next two requests each differ from cfText in one field, so a refusal can be traced to the
  // aspect or to the index, where -1 asks for the whole content.
  const FORMATETC wrongAspect{CF_TEXT, 0, nullptr, 4, -1, TYMED_HGLOBAL};
  const FORMATETC wrongIndex{CF_TEXT, 0, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
  EXPECT_EQ(files->vtbl->QueryGetData(files, &hdrop), S_OK);
  EXPECT_EQ(files->vtbl->QueryGetData(files, &cfText), DV_E_FORMATETC);
  EXPECT_EQ(text->vtbl->QueryGetData(text, &cfText), S_OK);
  EXPECT_EQ(text->vtbl->QueryGetData(text, &hdrop), DV_E_FORMATETC);
  EXPECT_EQ(text->vtbl->QueryGetData(text, &wrongAspect), DV_E_FORMATETC);
  EXPECT_EQ(text->vtbl->QueryGetData(text, &wrongIndex), DV_E_FORMATETC);

  STGMEDIUM medium{};
  ASSERT_EQ(files->vtbl->GetData(files, &hdrop, &medium), S_OK);
  EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
  // With no release object named, ReleaseStgMedium frees the memory itself, so the copy belongs to
  // the receiver.
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  EXPECT_EQ(DragQueryFileA(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0), 2u);
  ReleaseStgMedium(&medium);
  EXPECT_EQ(medium.hGlobal, 0u);

  ASSERT_EQ(text->vtbl->GetData(text, &cfText, &medium), S_OK);
  // Five letters and the closing NUL; the comparison below covers that NUL too.
  ASSERT_EQ(GlobalSize(medium.hGlobal), 6u);
  EXPECT_EQ(std::memcmp(GlobalLock(medium.hGlobal), "hello", 6), 0);
  (void)GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  EXPECT_EQ(text->vtbl->GetData(text, &hdrop, &medium), DV_E_FORMATETC);
  // The medium is reused from the call before, so a failed GetData must mark it as empty for a
  // caller that releases it regardless.
  EXPECT_EQ(medium.tymed, TYMED_NULL);

  void *asked = nullptr;
  EXPECT_EQ(text->vtbl->QueryInterface(text, &IID_IDataObject, &asked), S_OK);
  EXPECT_EQ(asked, text);
  EXPECT_EQ(text->vtbl->QueryInterface(text, &IID_IDropTarget, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
  // The successful QueryInterface added a reference, which makes two to release. The failed one
  // added none and cleared the pointer.
  EXPECT_EQ(text->vtbl->Release(text), 1u);
  EXPECT_EQ(text->vtbl->Release(text), 0u);
  EXPECT_EQ(files->vtbl->Release(files), 0u);
}
}  // namespace
