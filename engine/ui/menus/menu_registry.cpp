// The table of menus registered by id, and the application menu bar's
// event handling over it: the bar's window gets its update drawn, clicks
// in the bar tracked and keys offered to the bar (the menu key and item
// shortcuts), each choice turned into a menu-choice event.
#include "ui/menus/menu_registry.h"

#include <cstring>
#include <new>
#include <vector>

#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/errors.h"
#include "zr/main_event_services.h"
#include "zr/window_port.h"

namespace {
// Keeps menus in one unsorted vector searched by id; registering, replacing and removing all pass
// through Put, so an id has at most one entry. The menu pointers are borrowed: dropping an entry
// does not delete its menu. The bar's event handler looks its entry up, points the bar at the
// stored window again, and rewrites a click in place so that the caller gets a menu choice back in
// the same event record.
struct Registered {
  int32 id;
  BaseMenu *menu;
  int32 kind;
  WindHandle window;
  Rect barRect;
};
std::vector<Registered> gRegistered;

// The result points into the vector, so a later Put or MForgetMenus can invalidate it; don't hold
// it across registrations.
Registered *Find(int32 id) {
  for (Registered &r : gRegistered) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

MgErr Put(const Registered &entry) {
  if (Registered *r = Find(entry.id)) {
    if (!entry.menu) {
      gRegistered.erase(gRegistered.begin() + (r - gRegistered.data()));
    } else {
      *r = entry;
    }
    return kErrNone;
  }
  // Forgetting an id that was never registered counts as success.
  if (!entry.menu) return kErrNone;
  try {
    gRegistered.push_back(entry);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  return kErrNone;
}

}  // namespace

MgErr MRegisterMenu(int32 id, BaseMenu *menu, int32 kind) { return Put(Registered{id, menu, kind, 0, Rect{}}); }

MgErr MRegisterMenuBar(int32 id, ListMenu *bar, WindHandle window, const Rect *barRect) {
  // With a bar the rect must not be null, since it is dereferenced here; only a null bar, which
  // forgets the id, may come without one.
  if (bar) {
    bar->SetByte(kMROMenuBar, 1);
    SetMenuBarWindow(bar, window);
    bar->SetRect(kMROBounds, *barRect);
  }
  return Put(Registered{id, bar, kMenuKindList, window, barRect ? *barRect : Rect{}});
}

BaseMenu *MenuOfId(int32 id) {
  const Registered *r = Find(id);
  return r ? r->menu : nullptr;
}

void MForgetMenus(void) { gRegistered.clear(); }

int32 MenuKindOf(int32 menuId) {
  const Registered *r = Find(menuId);
  return r ? r->kind : -1;
}

void DoMenuBarEvent(int32 menuId, WEventRec *event) {
  Registered *r = Find(menuId);
  if (!r || !event) return;
  // The registered kind is not consulted: the menu must really be a ListMenu and carry the
  // menu-bar byte.
  ListMenu *bar = dynamic_cast<ListMenu *>(r->menu);
  if (!bar || !bar->GetByte(kMROMenuBar)) return;
  SetMenuBarWindow(bar, r->window);
  switch (event->kind) {
    case kEvtUpdate:
      if (event->window == r->window) {
        WSetupRec setup{};
        WSetup(r->window, &setup);
        DrawMenuBar(bar, &r->barRect, 0);
        WRestore(&setup);
      }
      return;
    case kEvtMouseDown: {
      Point local{};
      std::memcpy(&local, reinterpret_cast<uInt8 *>(event) + kEvtLocalPoint, 4);
      // The local point has meaning only in the event's own window, so the window is compared too.
      // A click elsewhere leaves the event untouched.
      if (event->window != r->window || !MenuPointIn(r->barRect, local)) return;
      Point global{};
      std::memcpy(&global, reinterpret_cast<uInt8 *>(event) + kEvtGlobalPoint, 4);
      int32 value = 0, item = 0, key = 0;
      (void)TrackMenuBarClick(bar, &r->barRect, global, &value, &item, &key);
      // The event becomes a menu choice whatever the tracking returned; values it did not set go
      // out as 0.
      event->kind = kEvtMenuChoice;
      event->SetI32(kMsgD1, value);
      event->SetI32(kMsgD2, item);
      event->SetI32(kMsgD3, key);
      return;
    }
    case kEvtKeyDown:
    // This is the overload taking the bar and its rect, not a recursive call.
    case kEvtKeyRepeat: (void)DoMenuBarEvent(bar, event, &r->barRect); return;
    default: return;
  }
}
