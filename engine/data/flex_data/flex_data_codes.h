// Codes and records of VI flex data, shared by its writer and reader.
//
// A flex value is zero or more length-prefixed records (the attributes of
// the variant described), one type record and the data of that type, all
// in machine order. Every 16-bit code carries its record class in the top
// three bits: 0 type codes, 2 length-prefixed records {code, i32 L
// counting from L to the record's end}; classes 1, 3 and 4 are two-byte
// records the reader steps over; 5 and above are invalid.
#pragma once

#include "zr/types.h"

namespace flex {

// The type descriptor of a variant.
inline constexpr uInt8 kVariantTD[4] = {0x04, 0x00, 0x53, 0x00};

// Record classes (code & 0xE000).
constexpr uInt16 kClassMask = 0xE000;
constexpr uInt16 kClassType = 0x0000;
constexpr uInt16 kClassLength = 0x4000;
constexpr uInt16 kClassInvalid = 0xA000;  // and above

constexpr uInt16 kAttributeRecord = 0x4002;
constexpr uInt16 kNameRecord = 0x4003;

// Type codes.
enum : uInt16 {
  kI8 = 0x0100,
  kU8 = 0x0101,
  kBool = 0x0102,
  kI16 = 0x0200,
  kU16 = 0x0201,
  kBool16 = 0x0202,
  kI32 = 0x0300,
  kU32 = 0x0301,
  kSGL = 0x0302,
  kDBL = 0x0402,
  kCSG = 0x0403,
  kEXT = 0x0500,
  kCDB = 0x0501,
  kString16Bytes = 0x0502,
  kUnreadable = 0x0503,
  kTimestamp = 0x0504,
  kCXT = 0x0600,
  kArray = 0x0800,
  kCluster = 0x0801,
  kString = 0x0900,
  kStringAlt = 0x0901,
  kVariant = 0x0902,
  kString2 = 0x0904,
  kPath = 0x0905,
  kWideString = 0x0A00,
};

// The data of an empty variant: {i32 10, u16 0x0305, i32 0}.
constexpr int32 kEmptyMarkerLength = 10;
constexpr uInt16 kEmptyMarkerCode = 0x0305;

// The attribute that marks a cluster as a measurement of a flavour: its
// value is a cluster {String "MDT", I16 flavour}.
constexpr char kMeasureAttrName[] = "_QJ_MDT";
constexpr int32 kMeasureAttrNameLength = 7;
constexpr int32 kMeasureRecordSize = 52;

// Arrays of more dimensions have no flex form.
constexpr int32 kMaxDims = 31;

}  // namespace flex
