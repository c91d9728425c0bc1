// Binding "mesa.dll", this platform's libOSMesa.so.8. The library is looked
// for first in the folder set by SetDelayLoadDir (the engine's own folder
// at start-up), then where the external-library loader looks (beside the
// engine, then the system's places). The process's current folder is
// never changed for it: other threads rely on it. OSMesa's own functions
// are bound by name, every GL call through OSMesaGetProcAddress, all into
// one table; a missing one leaves the table unbound and is reported once.
#include <string>

#include "draw/render/gl_table.h"
#include "draw/render/render.h"
#include "platform/files/file_system.h"
#include "zr/debug.h"
#include "zr/extcode.h"

namespace {
constexpr const char *kMesaLibrary = "libOSMesa.so.8";

std::string gDelayLoadDir;
RMGLTable gLibraryTable{};
const RMGLTable *gInstalled = nullptr;  // a test's table
ExtLibModule gMesa = nullptr;
bool gTried = false;

using ProcAddress = OSMESAproc (*)(const char *);

template <typename Fn>
bool BindByName(ExtLibModule *library, const char *name, Fn *entry) {
  void *function = nullptr;
  if (LoadExternalFunc(name, library, &function) != kErrNone || !function) return false;
  *entry = reinterpret_cast<Fn>(function);
  return true;
}

template <typename Fn>
bool BindGL(ProcAddress proc, const char *name, Fn *entry) {
  *entry = reinterpret_cast<Fn>(proc(name));
  return *entry != nullptr;
}

MgErr LoadMesa(ExtLibModule *library) {
  if (!gDelayLoadDir.empty()) {
    const std::string path = gDelayLoadDir + "/" + kMesaLibrary;
    platform::FileStatus status;
    if (platform::FileStatusOf(path.c_str(), true, &status) == 0 && status.regular)
      return LoadExternalLib(path.c_str(), library, nullptr);
  }
  return LoadExternalLib(kMesaLibrary, library, nullptr);
}

bool BindTable(ExtLibModule library, RMGLTable *t) {
  ProcAddress proc = nullptr;
  if (!BindByName(&library, "OSMesaGetProcAddress", &proc)) return false;
  bool ok = BindByName(&library, "OSMesaCreateContext", &t->OSMesaCreateContext) &&
            BindByName(&library, "OSMesaMakeCurrent", &t->OSMesaMakeCurrent) &&
            BindByName(&library, "OSMesaPixelStore", &t->OSMesaPixelStore) &&
            BindByName(&library, "OSMesaDestroyContext", &t->OSMesaDestroyContext);
#define ZR_BIND_GL(name) ok = ok && BindGL(proc, #name, &t->name)
  ZR_BIND_GL(glGetString);
  ZR_BIND_GL(glEnable);
  ZR_BIND_GL(glDisable);
  ZR_BIND_GL(glEnableClientState);
  ZR_BIND_GL(glDisableClientState);
  ZR_BIND_GL(glHint);
  ZR_BIND_GL(glCullFace);
  ZR_BIND_GL(glFrontFace);
  ZR_BIND_GL(glPolygonMode);
  ZR_BIND_GL(glShadeModel);
  ZR_BIND_GL(glBlendFunc);
  ZR_BIND_GL(glClearColor);
  ZR_BIND_GL(glClearDepth);
  ZR_BIND_GL(glClear);
  ZR_BIND_GL(glScissor);
  ZR_BIND_GL(glViewport);
  ZR_BIND_GL(glFinish);
  ZR_BIND_GL(glLightfv);
  ZR_BIND_GL(glLightModelfv);
  ZR_BIND_GL(glMaterialfv);
  ZR_BIND_GL(glMaterialf);
  ZR_BIND_GL(glMatrixMode);
  ZR_BIND_GL(glLoadIdentity);
  ZR_BIND_GL(glLoadMatrixf);
  ZR_BIND_GL(glMultMatrixf);
  ZR_BIND_GL(glOrtho);
  ZR_BIND_GL(glFrustum);
  ZR_BIND_GL(glTranslatef);
  ZR_BIND_GL(glRotatef);
  ZR_BIND_GL(glScalef);
  ZR_BIND_GL(glBegin);
  ZR_BIND_GL(glEnd);
  ZR_BIND_GL(glVertex2f);
  ZR_BIND_GL(glVertex3f);
  ZR_BIND_GL(glVertex3fv);
  ZR_BIND_GL(glNormal3f);
  ZR_BIND_GL(glNormal3fv);
  ZR_BIND_GL(glColor4f);
  ZR_BIND_GL(glColor4ubv);
  ZR_BIND_GL(glLineWidth);
  ZR_BIND_GL(glPointSize);
  ZR_BIND_GL(glLineStipple);
  ZR_BIND_GL(glVertexPointer);
  ZR_BIND_GL(glNormalPointer);
  ZR_BIND_GL(glColorPointer);
  ZR_BIND_GL(glTexCoordPointer);
  ZR_BIND_GL(glEdgeFlagPointer);
  ZR_BIND_GL(glDrawElements);
  ZR_BIND_GL(glRasterPos2f);
  ZR_BIND_GL(glDrawPixels);
  ZR_BIND_GL(glNewList);
  ZR_BIND_GL(glEndList);
  ZR_BIND_GL(glCallList);
#undef ZR_BIND_GL
  return ok;
}
}  // namespace

const RMGLTable *RMGL(void) {
  if (gInstalled) return gInstalled;
  if (gMesa) return &gLibraryTable;
  if (gTried) return nullptr;
  gTried = true;
  ExtLibModule library = nullptr;
  if (LoadMesa(&library) != kErrNone) {
    DPrintf("Unable to load mesa.dll");
    return nullptr;
  }
  if (!BindTable(library, &gLibraryTable)) {
    DPrintf("mesa.dll lacks an OpenGL entry point");
    gLibraryTable = RMGLTable{};
    UnloadExternalLib(library);
    return nullptr;
  }
  gMesa = library;
  return &gLibraryTable;
}

void RMSetGLTable(const RMGLTable *table) {
  gInstalled = table;
  if (!table) gTried = false;
}

int32 SetDelayLoadDir(const char *folder) {
  gDelayLoadDir = folder ? folder : "";
  return int32(gDelayLoadDir.size()) + 1;
}
