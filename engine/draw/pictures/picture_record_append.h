// Appending records to a picture: a record is given as its opcode and the
// list of its fields in stored order; its data size is what the fields
// take. The picture handle (of either zone) grows by exactly one record,
// its length word with it; when it cannot grow, nothing changes.
#pragma once

#include <initializer_list>

#include "draw/pictures/picture_records.h"
#include "zr/geometry.h"

// One field of a record being written. Numbers are stored big-endian;
// points v first; null rects and byte runs are stored as zeros.
struct PictField {
  enum Kind : uInt8 { kI16, kI32, kF32, kPoint, kRect, kBytes, kPoints, kZeros };
  Kind kind;
  int32 value;  // the number; the count of bytes, zeros or points
  int32 h;      // a point's h
  float real;
  const void *data;

  static PictField I16(int32 v) { return {kI16, v, 0, 0, nullptr}; }
  static PictField I32(int32 v) { return {kI32, v, 0, 0, nullptr}; }
  static PictField F32(double v) { return {kF32, 0, 0, float(v), nullptr}; }
  static PictField PointHV(int32 h, int32 v) { return {kPoint, v, h, 0, nullptr}; }
  static PictField RectOf(const Rect *rect) { return {kRect, 0, 0, 0, rect}; }
  // count bytes copied as they are.
  static PictField Bytes(const void *bytes, int32 count) { return {kBytes, count, 0, 0, bytes}; }
  static PictField Points(const Point *points, int32 count) { return {kPoints, count, 0, 0, points}; }
  static PictField Zeros(int32 count) { return {kZeros, count, 0, 0, nullptr}; }
};

// The data size the fields take.
int32 PictFieldsSize(std::initializer_list<PictField> fields);
// Appends the record: 0, or the memory manager's error with the picture
// unchanged. offset, when given, receives the offset of the record's
// opcode word from the start of the handle.
MgErr PictAppendRecord(UHandle picture, int32 opcode, std::initializer_list<PictField> fields, int32 *offset = nullptr);
// The offset from the start of the handle at which the next record will be
// written: just after the length word's records.
int32 PictNextRecordOffset(UHandle picture);
// Takes the picture back to an earlier size (the offset of a record just
// appended), its length word with it.
void PictTruncate(UHandle picture, int32 offset);
