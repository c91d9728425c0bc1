// Notifier events for event structures: built only when one is registered
// for them, carrying the refnum and a copy of the value sent.
#include "exec/queues/queues_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"
#include "zr/memory.h"
#include "zr/time.h"
#include "zr/typed_data.h"

#include <new>

// Tells whether a notifier event is wanted, builds it and sends it off. NotifierEventBuild makes
// the event type and a copy of the value, puts both in a record and passes out a UserEvent made
// from it. A failed step releases what was made before it.
bool NotifierEventWanted(void) { return EventOracle::IsEventRegistered(0, kEvSrcNotifier, kEvTypeUserEvent, 0, 0); }

MgErr NotifierEventBuild(int32 refnum, const TypeDesc *td, const void *value, EventRef *event) {
  UserEventType *type = NewUserEventType(td);
  if (!type) return kErrMemFull;
  // At least one byte is asked for, even for a type of size 0. The block starts cleared, so after
  // a failed copy DeflateData finds zeros where nothing was written.
  UPtr data = DSNewPClr(size_t(DataSize(td)) ? size_t(DataSize(td)) : 1);
  if (!data || CopyData(td, value, data) != kErrNone) {
    if (data) {
      DeflateData(td, data, data + DataSize(td));
      DSDisposePtr(data);
    }
    UserEventTypeRelease(type);
    return kErrMemFull;
  }
  UserEventRec rec{};
  rec.hdr.m_time = MilliSecs();
  rec.hdr.m_eSource = kEvSrcNotifier;
  rec.hdr.m_eType = kEvTypeUserEvent;
  rec.hdr.m_ref = refnum;
  rec.data = data;
  rec.utype = type;
  UserEvent *holder = new (std::nothrow) UserEvent(rec);
  if (!holder) {
    FreeEventRecord(&rec);
    return kErrMemFull;
  }
  *event = EventRef::Adopt(holder);
  return *event ? kErrNone : kErrMemFull;
}

void NotifierEventDispatch(const EventRef &event) { (void)EventOracle::DispatchEvent(event, 0, -1); }
