// Filling the locale record: English defaults first, then the user's
// locale from platform/locale and the zone names of the C library.
#include <cstring>
#include <ctime>
#include <new>

#include "manager/locale/locale_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "platform/locale/locale.h"
#include "zr/time.h"

namespace {
const char *const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
// Pictures and the separator used when the system gives none.
const char kDefaultTimePicture[] = "hh:mm:ss tt";
const char kDefaultDatePicture[] = "MM/dd/yyyy";
const char kDefaultTimeSeparator[] = ":";
// The system's time separator is read into 4 characters with its NUL.
constexpr size_t kMaxTimeSeparator = 3;

// 2003-01-01 and 2003-07-01 00:00:00 UTC in engine seconds: one instant in
// each half of the year, so that both zone names show.
constexpr int64 kJanuary2003 = 3124224000;
constexpr int64 kJuly2003 = 3139862400;

MgErr Store(LStrHandle *entry, const std::string &text, bool *changed) {
  return LocaleStore(entry, reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), changed);
}

MgErr Store(LStrHandle *entry, const char *text, int32 length, bool *changed) {
  return LocaleStore(entry, reinterpret_cast<const uInt8 *>(text), length, changed);
}

LocaleRecord *NewDefaultRecord() {
  LocaleRecord *r = new (std::nothrow) LocaleRecord;
  if (!r) return nullptr;
  bool unused = false;
  for (int i = 0; i < 7; ++i) {
    Store(&r->longDays[i], kDays[i], int32(std::strlen(kDays[i])), &unused);
    Store(&r->shortDays[i], kDays[i], 3, &unused);
  }
  for (int i = 0; i < 12; ++i) {
    Store(&r->longMonths[i], kMonths[i], int32(std::strlen(kMonths[i])), &unused);
    Store(&r->shortMonths[i], kMonths[i], 3, &unused);
  }
  Store(&r->amPm12[0], "AM", 2, &unused);
  Store(&r->amPm12[1], "PM", 2, &unused);
  Store(&r->dateFormat, "%m/%d/%Y", 8, &unused);
  Store(&r->timeFormat, "%H:%M:%S", 8, &unused);
  Store(&r->dateTimeFormat, "%H:%M:%S %m/%d/%Y", 17, &unused);
  Store(&r->timeSeparator, ":", 1, &unused);
  return r;
}

// A name the system does not give keeps its previous value.
MgErr StoreName(LStrHandle *entry, const std::string &name, bool *changed) {
  return name.empty() ? kErrNone : Store(entry, name, changed);
}

MgErr StoreNames(LocaleRecord &r, const platform::LocaleTexts &t, bool *changed) {
  MgErr err = Store(&r.amPm12[0], t.am, changed);
  if (err == kErrNone) err = Store(&r.amPm12[1], t.pm, changed);
  for (int i = 0; err == kErrNone && i < 12; ++i) err = StoreName(&r.shortMonths[i], t.shortMonths[i], changed);
  for (int i = 0; err == kErrNone && i < 12; ++i) err = StoreName(&r.longMonths[i], t.months[i], changed);
  for (int i = 0; err == kErrNone && i < 7; ++i) err = StoreName(&r.shortDays[i], t.shortDays[i], changed);
  for (int i = 0; err == kErrNone && i < 7; ++i) err = StoreName(&r.longDays[i], t.days[i], changed);
  return err;
}

// The system counts from Monday (0) to Sunday (6), the record from
// Sunday; a day outside that range leaves the record as it is.
void StoreFirstDayOfWeek(LocaleRecord &r, int systemDay, bool *changed) {
  if (systemDay < 0 || systemDay > 6) return;
  const int32 day = (systemDay + 1) % 7;
  if (day == r.firstDayOfWeek) return;
  r.firstDayOfWeek = day;
  *changed = true;
}

std::string Text(LStrHandle h) { return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt) : ""; }

// The system locale; the error of a failed time-format store, else 0.
MgErr ReadSystem(LocaleRecord &r, bool *changed) {
  const platform::LocaleTexts &t = platform::LocaleGet();
  const bool namesStored = StoreNames(r, t, changed) == kErrNone;
  StoreFirstDayOfWeek(r, t.firstDayOfWeek, changed);
  const std::string separator =
      t.timeSeparator.empty() ? kDefaultTimeSeparator : t.timeSeparator.substr(0, kMaxTimeSeparator);
  const bool separatorStored = Store(&r.timeSeparator, separator, changed) == kErrNone;
  const std::string datePicture = t.shortDate.empty() ? kDefaultDatePicture : t.shortDate;
  const std::string timePicture = t.timeFormat.empty() ? kDefaultTimePicture : t.timeFormat;
  if (namesStored && separatorStored) Store(&r.dateFormat, LocaleInfo::PictureToFormat(datePicture), changed);
  const MgErr err = Store(&r.timeFormat, LocaleInfo::PictureToFormat(timePicture), changed);
  if (err != kErrNone) return err;
  const std::string date = Text(r.dateFormat), time = Text(r.timeFormat);
  if (!date.empty() && !time.empty()) Store(&r.dateTimeFormat, date + " " + time, changed);
  return kErrNone;
}

// The C library's name of the zone at that instant; empty when it has none.
std::string ZoneNameAt(int64 seconds, int32 *dst) {
  QJTime t;
  QJTimeSetSeconds(t, seconds);
  QJTimeSetFraction(t, 0);
  LocalTimeFields f;
  QJTimeToLocalFields(t, &f, nullptr);
  const tm fields = TmFromLocalFields(f);
  char name[255];
  const size_t n = strftime(name, sizeof name, "%Z", &fields);
  *dst = f.dst;
  return std::string(name, n);
}

void ReadZoneNames(LocaleRecord &r, bool *changed) {
  int32 dst;
  const std::string january = ZoneNameAt(kJanuary2003, &dst);
  if (!january.empty() && dst >= 0) Store(&r.zoneNames[dst ? 1 : 0], january, changed);
  const std::string july = ZoneNameAt(kJuly2003, &dst);
  if (!july.empty() && dst > 0) Store(&r.zoneNames[1], july, changed);
}
}  // namespace

int32 LocaleInfo::Load() {
  if (!record_) record_ = NewDefaultRecord();
  if (!record_) return 0;
  bool changed = false;
  const MgErr err = ReadSystem(*record_, &changed);
  if (err != kErrNone) return err;
  ReadZoneNames(*record_, &changed);
  return changed ? 1 : 0;
}
