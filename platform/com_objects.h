// Component objects for OLE start-up and drag and drop: per-thread
// initialisation, the drop-target registry of windows, the interfaces a drop
// passes through (IUnknown, IDropTarget, IDataObject) and the shell's
// file-drop handles.
//
// Interfaces are explicit tables of stdcall function pointers, one slot a
// word in the platform's slot order, since objects on both sides of them
// are called through the table alone. The records they pass (FORMATETC,
// STGMEDIUM, the file-drop header) have fixed byte offsets, checked below.
//
// There is no component runtime here. Initialisation is kept in the
// thread's apartment record (platform/threads/com_apartment.h), the drop
// targets in a table by window, and data travels in movable global memory
// (platform/clipboard/global_memory.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/global_memory.h"
#include "platform/window/window.h"

#define PLATFORM_STDCALL __attribute__((stdcall))

namespace platform {
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT RPC_E_CHANGED_MODE = int32_t(0x80010106u);
constexpr HRESULT RPC_E_TOO_LATE = int32_t(0x80010119u);
constexpr HRESULT CO_E_NOTINITIALIZED = int32_t(0x800401F0u);
constexpr HRESULT DV_E_FORMATETC = int32_t(0x80040064u);
constexpr HRESULT DV_E_TYMED = int32_t(0x80040069u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = int32_t(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = int32_t(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = int32_t(0x80040102u);
inline bool Succeeded(HRESULT hr) { return hr >= 0; }

struct GUID {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
};
static_assert(sizeof(GUID) == 16);
bool SameGuid(const GUID &a, const GUID &b);
extern const GUID IID_IUnknown;
extern const GUID IID_IDropTarget;
extern const GUID IID_IDataObject;

struct POINTL {
  int32_t x, y;
};

// Clipboard formats, aspects, media and effects that drops use.
// CF_TEXT comes with the clipboard's formats.
constexpr UINT CF_HDROP = 15;
constexpr uint32_t DVASPECT_CONTENT = 1;
constexpr uint32_t TYMED_NULL = 0;
constexpr uint32_t TYMED_HGLOBAL = 1;
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;

// FORMATETC: u16 format at 0, the target device at 4, aspect at 8, index
// at 12, media at 16.
struct FORMATETC {
  uint16_t cfFormat;
  uint16_t pad;
  void *ptd;
  uint32_t dwAspect;
  int32_t lindex;
  uint32_t tymed;
};
static_assert(offsetof(FORMATETC, ptd) == 4 && offsetof(FORMATETC, dwAspect) == 8);
static_assert(offsetof(FORMATETC, lindex) == 12 && offsetof(FORMATETC, tymed) == 16 && sizeof(FORMATETC) == 20);

struct IUnknown;
// STGMEDIUM: media at 0, the global block at 4, the object that frees it
// at 8 (null: the receiver frees the block).
struct STGMEDIUM {
  uint32_t tymed;
  HGLOBAL hGlobal;
  IUnknown *pUnkForRelease;
};
static_assert(offsetof(STGMEDIUM, hGlobal) == 4 && offsetof(STGMEDIUM, pUnkForRelease) == 8);
static_assert(sizeof(STGMEDIUM) == 12);
// Frees the medium's block (or releases its owner) and clears it.
void ReleaseStgMedium(STGMEDIUM *medium);

struct IUnknownVtbl {
  HRESULT(PLATFORM_STDCALL *QueryInterface)(IUnknown *self, const GUID *iid, void **out);
  uint32_t(PLATFORM_STDCALL *AddRef)(IUnknown *self);
  uint32_t(PLATFORM_STDCALL *Release)(IUnknown *self);
};
static_assert(sizeof(IUnknownVtbl) == 3 * sizeof(void *));
struct IUnknown {
  const IUnknownVtbl *vtbl;
};

struct IDataObject;
struct IDataObjectVtbl {
  HRESULT(PLATFORM_STDCALL *QueryInterface)(IDataObject *self, const GUID *iid, void **out);
  uint32_t(PLATFORM_STDCALL *AddRef)(IDataObject *self);
  uint32_t(PLATFORM_STDCALL *Release)(IDataObject *self);
  HRESULT(PLATFORM_STDCALL *GetData)(IDataObject *self, const FORMATETC *format, STGMEDIUM *medium);
  HRESULT(PLATFORM_STDCALL *GetDataHere)(IDataObject *self, const FORMATETC *format, STGMEDIUM *medium);
  HRESULT(PLATFORM_STDCALL *QueryGetData)(IDataObject *self, const FORMATETC *format);
  HRESULT(PLATFORM_STDCALL *GetCanonicalFormatEtc)(IDataObject *self, const FORMATETC *in, FORMATETC *out);
  HRESULT(PLATFORM_STDCALL *SetData)(IDataObject *self, const FORMATETC *format, STGMEDIUM *medium, int32_t release);
  HRESULT(PLATFORM_STDCALL *EnumFormatEtc)(IDataObject *self, uint32_t direction, void **out);
  HRESULT(PLATFORM_STDCALL *DAdvise)
  (IDataObject *self, const FORMATETC *format, uint32_t flags, void *sink, uint32_t *connection);
  HRESULT(PLATFORM_STDCALL *DUnadvise)(IDataObject *self, uint32_t connection);
  HRESULT(PLATFORM_STDCALL *EnumDAdvise)(IDataObject *self, void **out);
};
static_assert(offsetof(IDataObjectVtbl, GetData) == 3 * sizeof(void *));
static_assert(offsetof(IDataObjectVtbl, QueryGetData) == 5 * sizeof(void *));
static_assert(sizeof(IDataObjectVtbl) == 12 * sizeof(void *));
struct IDataObject {
  const IDataObjectVtbl *vtbl;
};

struct IDropTarget;
struct IDropTargetVtbl {
  HRESULT(PLATFORM_STDCALL *QueryInterface)(IDropTarget *self, const GUID *iid, void **out);
  uint32_t(PLATFORM_STDCALL *AddRef)(IDropTarget *self);
  uint32_t(PLATFORM_STDCALL *Release)(IDropTarget *self);
  HRESULT(PLATFORM_STDCALL *DragEnter)
  (IDropTarget *self, IDataObject *data, uint32_t keyState, POINTL point, uint32_t *effect);
  HRESULT(PLATFORM_STDCALL *DragOver)(IDropTarget *self, uint32_t keyState, POINTL point, uint32_t *effect);
  HRESULT(PLATFORM_STDCALL *DragLeave)(IDropTarget *self);
  HRESULT(PLATFORM_STDCALL *Drop)
  (IDropTarget *self, IDataObject *data, uint32_t keyState, POINTL point, uint32_t *effect);
};
static_assert(offsetof(IDropTargetVtbl, DragEnter) == 3 * sizeof(void *));
static_assert(sizeof(IDropTargetVtbl) == 7 * sizeof(void *));
struct IDropTarget {
  const IDropTargetVtbl *vtbl;
};

// Initialisation of the calling thread, answered from its apartment
// record: S_OK the first time, S_FALSE when entered before in the same
// mode (counted again), RPC_E_CHANGED_MODE when entered in the other mode.
// The reserved word must be null.
HRESULT CoInitialize(void *reserved);
void CoUninitialize(void);
// CoInitialize plus the thread's OLE count, which drop-target registration
// needs.
HRESULT OleInitialize(void *reserved);
void OleUninitialize(void);
// Whether OleInitialize holds on the calling thread.
bool ComOleInitializedOnThread(void);
// Process security: recorded once (RPC_E_TOO_LATE after that); nothing
// checks it here since no other process calls in.
HRESULT CoInitializeSecurity(void *descriptor, int32_t authServiceCount, void *authServices, void *reserved1,
                             uint32_t authnLevel, uint32_t impLevel, void *authList, uint32_t capabilities,
                             void *reserved3);
struct ComSecurity {
  bool set;
  uint32_t authnLevel, impLevel;
};
ComSecurity ComRecordedSecurity(void);
// Holds (lock) or gives back (unlock) one reference to the object on
// behalf of the outside world.
HRESULT CoLockObjectExternal(IUnknown *object, int32_t lock, int32_t lastUnlockReleases);

// Drop targets by window: registration needs OLE on the thread, a live
// window, and no target registered for it; the registry keeps a reference.
HRESULT RegisterDragDrop(HWND window, IDropTarget *target);
HRESULT RevokeDragDrop(HWND window);
// The target registered for the window or the nearest of its parents
// (with a reference the caller releases), null when none.
IDropTarget *ComDropTargetFor(HWND window);

// The shell's file drops. A file-drop handle is a global block: the
// header below, then the file names, each NUL-ended, and one more NUL.
constexpr UINT WM_DROPFILES = 0x0233;  // wParam: the file-drop handle
constexpr uint32_t WS_EX_ACCEPTFILES = 0x00000010;
using HDROP = HGLOBAL;
struct DROPFILES {
  uint32_t pFiles;  // offset of the names from the start of the block
  POINT pt;
  int32_t fNC;
  int32_t fWide;
};
static_assert(offsetof(DROPFILES, pt) == 4 && offsetof(DROPFILES, fNC) == 12 && sizeof(DROPFILES) == 20);
// Sets or clears the window's WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND window, bool accept);
// The block for the names (in the engine's code page; none may be empty or
// hold a NUL), 0 when memory is short.
[[nodiscard]] HDROP NewFileDropBlock(const std::vector<std::string> &names, POINT point);
// index 0xFFFFFFFF: the number of names. buffer null: the name's length
// without its NUL. Else copies at most size - 1 bytes and a NUL and
// answers the bytes copied. 0 for a bad handle, a malformed block or an
// index out of range.
UINT DragQueryFileA(HDROP drop, UINT index, char *buffer, UINT size);
void DragFinish(HDROP drop);

// A data object offering the files (CF_HDROP) or the text (CF_TEXT, in
// the engine's code page), with one reference; null when memory is short.
IDataObject *NewFileDataObject(const std::vector<std::string> &names);
IDataObject *NewTextDataObject(const std::string &text);
}  // namespace platform

namespace platform {
// One drag from another program over the desktop, as the system's drag
// loop runs it: the drop target of the window under the pointer (or of
// its nearest registered parent) is entered, moved over and left as the
// pointer moves, and dropped on. A window without drop target that
// accepts files gets the files as WM_DROPFILES (posted) when dropped on.
// Runs on the thread of the windows' queues.
class DragSession {
 public:
  // Keeps a reference to the data.
  explicit DragSession(IDataObject *data);
  // Leaves the target entered last, if any.
  ~DragSession();
  DragSession(const DragSession &) = delete;
  DragSession &operator=(const DragSession &) = delete;

  // The effect the target under the point answers (DROPEFFECT_NONE when
  // there is none).
  uint32_t Move(POINT screen);
  // The drop: the effect answered, DROPEFFECT_COPY for posted files.
  uint32_t Drop(POINT screen);
  // The pointer left the desktop, or the drag was cancelled.
  void Leave();

 private:
  IDataObject *data_;
  IDropTarget *target_ = nullptr;  // entered, with a reference
};
}  // namespace platform
