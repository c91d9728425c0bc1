// The font set's answers kept in a file between runs, so that a run whose
// fonts and font configuration have not changed since an earlier one
// answers its requests without reading the configuration again.
//
// The file holds a key (what the set is read from and matches by: the
// environment that chooses the configuration, the user's folders and the
// languages, the program, the bindings file),
// the files and folders the set depends on with the stamp each had (or
// that it was missing), the matches made and, when it was listed, the list
// of faces. It is trusted only when its key is the run's key and every
// path still has its stamp: a font added or removed changes its folder's
// stamp, an edited configuration file its own. It is written only when
// every stamp is settled (see file_stamp.h), so that a change in the same
// clock tick cannot go unseen.
//
// The form is text, one record a line, fields split by tabs:
//   "zr font set 1"
//   "key" key
//   "watch" path ("-" | device inode size mtime-s mtime-ns ctime-s ctime-ns)
//   "match" name weight italic pixel-size ("-" | face synthetic-bold synthetic-italic)
//   "face" face
//   "faces" count            the list of faces is complete: the count lines above
//   "end"
// where a face is its file, index, family, style, weight, italic, scalable
// and pixel size. Booleans are 0 or 1. A file that does not read as this
// form, wholly, is not used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/font_internal.h"

namespace platform::font_detail {

// A request as matching sees it: face name, weight, italic, pixel size.
using MatchKey = std::tuple<std::string, int, bool, int>;

// What the set answered: matches (a request the set has no face for is
// kept as nothing) and, once listed, its faces.
struct FontSetAnswers {
  std::map<MatchKey, std::optional<FaceMatch>> matches;
  std::optional<std::vector<FaceFile>> faces;
};

// The answers kept in file, when the file is of this key and none of its
// paths changed; nothing otherwise (no file, another key, a path changed,
// a damaged file).
std::optional<FontSetAnswers> ReadKeptFontSet(const std::string &file, const std::string &key);

// Keeps the answers in file (replaced whole) with the key and the stamps
// of the paths watched. False when nothing was written: a path changed too
// recently for its stamp to be trusted, a text holds a tab or a line end,
// or the file could not be written.
bool WriteKeptFontSet(const std::string &file, const std::string &key, const std::vector<std::string> &watched,
                      const FontSetAnswers &answers);

}  // namespace platform::font_detail
