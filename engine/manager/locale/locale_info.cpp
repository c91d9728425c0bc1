// The engine's single locale record: its disposal and the getters.
#include "manager/locale/locale_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
int32 Length(LStrHandle h) { return h ? (*h)->cnt : 0; }

// Hands out text by pointer and length, never the record's own handle, so callers cannot dispose
// of an entry. A NULL entry is passed on as empty text.
MgErr CopyOut(LStrHandle entry, LStrHandle *out) {
  return LStrFromPtr(out, Length(entry), entry ? LStrBuf(*entry) : nullptr);
}

// Clearing the entry makes a second disposal do nothing.
void DisposeEntry(LStrHandle *entry) {
  if (*entry) DSDisposeHandle(UHandle(*entry));
  *entry = nullptr;
}
}  // namespace

// Writes only when the text differs. changed is set but never cleared, so a caller can run many
// stores with one flag and test it at the end, as Load() does.
MgErr LocaleStore(LStrHandle *entry, const uInt8 *text, int32 length, bool *changed) {
  if (LStrBufCmp(*entry ? LStrBuf(**entry) : nullptr, Length(*entry), text, length) == 0) return kErrNone;
  const MgErr err = LStrFromPtr(entry, length, text);
  if (err == kErrNone) *changed = true;
  return err;
}

// The object is created on the first call and shared by all callers; its record stays missing
// until Load() makes one.
LocaleInfo &LocaleInfo::Get() {
  static LocaleInfo info;
  return info;
}

// Releases each text handle while the record holding it still exists. A new handle field in
// LocaleRecord needs its own line here. Afterwards the text getters behave as before the first
// Load().
void LocaleInfo::Dispose() {
  if (!record_) return;
  LocaleRecord &r = *record_;
  for (LStrHandle &h : r.longDays) DisposeEntry(&h);
  for (LStrHandle &h : r.shortDays) DisposeEntry(&h);
  for (LStrHandle &h : r.longMonths) DisposeEntry(&h);
  for (LStrHandle &h : r.shortMonths) DisposeEntry(&h);
  for (LStrHandle &h : r.amPm12) DisposeEntry(&h);
  for (LStrHandle &h : r.amPm24) DisposeEntry(&h);
  for (LStrHandle &h : r.zoneNames) DisposeEntry(&h);
  DisposeEntry(&r.dateFormat);
  DisposeEntry(&r.timeFormat);
  DisposeEntry(&r.dateTimeFormat);
  DisposeEntry(&r.timeSeparator);
  delete record_;
  record_ = nullptr;
}

// Day 0 is Sunday. Bad arguments leave *out untouched.
MgErr LocaleInfo::LongDayName(LStrHandle *out, int32 day) const {
  if (!out || day < 0 || day > 6) return DInternalWarn("Bad args"), kErrArg;
  // The comma drops the status of CopyOut(): the caller gets empty text together with kErrMemFull.
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->longDays[day], out);
}

// Counts days as LongDayName() does; the built-in names are the first three letters, such as
// "Sun".
MgErr LocaleInfo::ShortDayName(LStrHandle *out, int32 day) const {
  if (!out || day < 0 || day > 6) return DInternalWarn("Bad args"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->shortDays[day], out);
}

// Months count from 0, so January is 0 and December 11.
MgErr LocaleInfo::LongMonthName(LStrHandle *out, int32 month) const {
  if (!out || month < 0 || month > 11) return DInternalWarn("Bad args"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->longMonths[month], out);
}

MgErr LocaleInfo::ShortMonthName(LStrHandle *out, int32 month) const {
  if (!out || month < 0 || month > 11) return DInternalWarn("Bad args"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->shortMonths[month], out);
}

// Index 0 is the morning text and 1 the afternoon one. The record is tested before the index, so
// without a record even a bad index gives empty text and kErrMemFull, with no warning.
MgErr LocaleInfo::AmPmName(LStrHandle *out, int32 index, bool twentyFourHour) const {
  if (!out) return DInternalWarn("Bad storage"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  if (index < 0 || index > 1) return DInternalWarn("Bad args"), kErrArg;
  return CopyOut(twentyFourHour ? record_->amPm24[index] : record_->amPm12[index], out);
}

// Index 0 is the zone name outside daylight saving time, index 1 the one during it, matching how
// ReadZoneNames() files them.
MgErr LocaleInfo::ZoneName(LStrHandle *out, int32 index) const {
  if (!out || index < 0 || index > 1) return DInternalWarn("Bad arg"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->zoneNames[index], out);
}

// Replaces one format only: setting 'x' or 'X' does not rebuild the combined 'c' format. A later
// Load() can overwrite the value with the system's.
MgErr LocaleInfo::SetDateTimeFormatForTest(int32 code, const char *format) {
  if (!record_) return kErrMemFull;
  LStrHandle *entry = code == 'x' ? &record_->dateFormat : code == 'X' ? &record_->timeFormat
                      : code == 'c' ? &record_->dateTimeFormat : nullptr;
  if (!entry || !format) return kErrArg;
  bool changed = false;
  return LocaleStore(entry, reinterpret_cast<const uInt8 *>(format), StrLen(format), &changed);
}

// Succeeds only with a non-empty format. An empty entry still sets *out to empty text but returns
// kErrArg, so callers must look at the status.
MgErr LocaleInfo::GetDateTimeFormat(int32 code, LStrHandle *out) const {
  if (!out) return DInternalWarn("Bad Arg"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  LStrHandle entry;
  switch (code) {
    case 'x': entry = record_->dateFormat; break;
    case 'X': entry = record_->timeFormat; break;
    case 'c': entry = record_->dateTimeFormat; break;
    default:
      DInternalWarn("Unhandled format code");
      CopyOut(nullptr, out);
      return kErrArg;
  }
  const MgErr err = CopyOut(entry, out);
  // A failed copy is reported ahead of the emptiness test below.
  if (err != kErrNone) return err;
  return Length(entry) > 0 ? kErrNone : kErrArg;
}

MgErr LocaleInfo::TimeSeparator(LStrHandle *out) const {
  if (!out) return DInternalWarn("Bad args"), kErrArg;
  if (!record_) return CopyOut(nullptr, out), kErrMemFull;
  return CopyOut(record_->timeSeparator, out);
}

// Counts from Sunday as 0, so a week starting on Monday gives 1. Without a record the answer is
// also 0.
int32 LocaleInfo::FirstDayOfWeek() const { return record_ ? record_->firstDayOfWeek : 0; }
