// Registration of the engine's three window classes and the window
// property that names an engine window's record.
#include "ui/windows/window_classes.h"

#include <string>

#include "platform/locale/utf8_text.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/manager.h"
#include "zr/printf.h"

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

// Registers three window classes from one table, in wide or ANSI form, and settles that choice
// once for window creation and default message handling alike. Registration must come first: it
// formats the property name and sets gWide, which the later calls read. After that
// WCreateClassWindow makes the OS windows, and the property calls tie an OS window to a record
// handle under that name.
const char kFrameClass[] = "ZRFrame";
const char kDocumentClass[] = "ZRDChild";
const char kMenuClass[] = "ZRMenuWnd";

namespace {
// Must match how the classes were registered, since WDefProc and WCreateClassWindow pick their A
// or W calls by it.
bool gWide;
char gPropertyName[300];

struct ClassSpec {
  const char *name;
  platform::WNDPROC proc;
  uint32_t style;
};
const ClassSpec kClasses[] = {
    {kFrameClass, ZRFrameProc, 0},
    {kDocumentClass, ZRDChildProc, 0},
    {kMenuClass, ZRMenuWndProc, platform::CS_SAVEBITS},
};

bool UseUnicode() {
  Bool32 on = 0;
  (void)CfgGetDefaultC(kCfgBool, "useUnicode", &on);  // missing: ANSI
  return on != 0;
}

bool RegisterWide(const ClassSpec &spec, const std::u16string &name) {
  platform::WNDCLASSEXW wc{};
  wc.style = spec.style;
  wc.lpfnWndProc = spec.proc;
  wc.cbWndExtra = 4;
  wc.hInstance = MgModuleHandle();
  wc.lpszClassName = name.c_str();
  return platform::RegisterClassExW(&wc) != 0;
}

bool RegisterAnsi(const ClassSpec &spec) {
  platform::WNDCLASSEXA wc{};
  wc.style = spec.style;
  wc.lpfnWndProc = spec.proc;
  wc.cbWndExtra = 4;
  wc.hInstance = MgModuleHandle();
  wc.lpszClassName = spec.name;
  return platform::RegisterClassExA(&wc) != 0;
}
}  // namespace

MgErr WRegisterWindowClasses(void) {
  const char *app = MgAppName();
  SPrintf(gPropertyName, "Zorrel Windh Private Property %s", app ? app : "");
  gWide = UseUnicode();
  for (const ClassSpec &spec : kClasses) {
    // Only the first class may fall back to ANSI. Once it is registered wide, a later class that
    // fails ends the registration, so wide and ANSI classes are not mixed.
    bool done = gWide ? RegisterWide(spec, platform::Utf8ToWide(spec.name)) : RegisterAnsi(spec);
    // Without the wide call every class goes ANSI, so one default procedure serves them all.
    if (!done && gWide && &spec == &kClasses[0]) {
      gWide = false;
      done = RegisterAnsi(spec);
    }
    if (!done) {
      DWarn("window class %s not registered", spec.name);
      // Takes back the classes registered before the failure; unregistering the remaining ones
      // fails, and that result is ignored.
      WUnregisterWindowClasses();
      return kErrIO;
    }
  }
  return kErrNone;
}

void WUnregisterWindowClasses(void) {
  for (const ClassSpec &spec : kClasses) {
    // Tries the wide call and then the ANSI one, without consulting gWide.
    if (!platform::UnregisterClassW(platform::Utf8ToWide(spec.name).c_str(), MgModuleHandle()))
      (void)platform::UnregisterClassA(spec.name, MgModuleHandle());
  }
}

bool WClassesWide(void) { return gWide; }

// An ANSI default procedure on a wide window would take UTF-16 text, as in WM_SETTEXT, for code
// page bytes.
LRESULT WDefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return gWide ? platform::DefWindowProcW(window, message, wParam, lParam)
               : platform::DefWindowProcA(window, message, wParam, lParam);
}

HWND WCreateClassWindow(uint32_t exStyle, const char *className, const char *title, uint32_t style,
                        const platform::RECT &frame, HWND owner) {
  const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (!gWide)
    return platform::CreateWindowExA(exStyle, className, title, style, frame.left, frame.top, width, height, owner, 0,
                                     MgModuleHandle(), nullptr);
  const std::u16string wideClass = platform::Utf8ToWide(className);
  // The title arrives in the code page, so it reaches UTF-16 by way of UTF-8; a null title becomes
  // an empty one.
  const std::u16string wideTitle = platform::Utf8ToWide(platform::CodePageToUtf8(title ? title : ""));
  return platform::CreateWindowExW(exStyle, wideClass.c_str(), wideTitle.c_str(), style, frame.left, frame.top, width,
                                   height, owner, 0, MgModuleHandle(), nullptr);
}

// Gives 0 when the OS window carries no such property.
WindHandle WRecordProperty(HWND window) { return WindHandle(platform::GetPropA(window, gPropertyName)); }

void WSetRecordProperty(HWND window, WindHandle record) {
  if (!platform::SetPropA(window, gPropertyName, record)) DWarn("window property not set");
}

void WRemoveRecordProperty(HWND window) { (void)platform::RemovePropA(window, gPropertyName); }

void WForwardToChildren(platform::HWND os, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  for (platform::HWND child = platform::GetWindow(os, platform::GW_CHILD); child;
       child = platform::GetWindow(child, platform::GW_HWNDNEXT))
    (void)platform::SendMessage(child, message, wParam, lParam);
}
