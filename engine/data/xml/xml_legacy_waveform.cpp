// Older documents stored a waveform's start time as a DBL number of
// seconds and kept a high-resolution start time in an extra cluster named
// "hi res t0". Before reading such an element (opened as "WDT") the reader
// rewrites its own copy of the text into the current form: the DBL becomes
// a Timestamp element, the extra cluster goes, and the waveform cluster's
// element count drops from 6 to 5.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "data/xml/xml_data.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/strings.h"
#include "zr/time.h"

void XMLDataReader::RewriteLegacyWaveform() {
  if (error_) return;
  const size_t dbl = Find("<DBL>", position_);
  const size_t dblEnd = Find("</DBL>", position_);
  if (dbl == std::string::npos || dblEnd == std::string::npos || dblEnd < dbl) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  const size_t val = Find("<Val>", dbl);
  const size_t valEnd = Find("</Val>", dbl);
  if (val == std::string::npos || valEnd == std::string::npos || valEnd > dblEnd || val + 5 > valEnd) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  double seconds = 0;
  if (!TextToNumCore(reinterpret_cast<const uInt8 *>(input_.data()) + val + 5, int32(valEnd - val - 5),
                     TypeCode::DBL, &seconds, kFixedCode, '.')) {
    Fail(kErrXMLBadValue);
    return;
  }
  QJTime stamp;
  QJTimeFromDouble(seconds, &stamp);
  LStrHandle flat = nullptr;
  const MgErr err = XMLFlattenData(&flat, BuiltinTD(kBuiltinTimestamp), &stamp, 0);
  std::string text;
  if (flat) text.assign(reinterpret_cast<const char *>(LStrBuf(*flat)), size_t((*flat)->cnt));
  DSDisposeHandle(reinterpret_cast<UHandle>(flat));
  if (err) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  input_.replace(dbl, dblEnd + 6 - dbl, text);
  closingSeen_.clear();

  // The extra cluster: the last "<Cluster>" between the new time stamp and
  // the "hi res t0" name, through the "</Cluster>" after it.
  const size_t from = dbl + text.size();
  const size_t name = Find("<Name>hi res t0</Name>", from);
  if (name == std::string::npos) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  const size_t cluster = input_.rfind("<Cluster>", name - 1);
  if (cluster == std::string::npos || cluster < from) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  const size_t clusterEnd = Find("</Cluster>", cluster);
  if (clusterEnd == std::string::npos) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  input_.erase(cluster, clusterEnd + 10 - cluster);

  const size_t count = Find("<NumElts>6", position_);
  if (count == std::string::npos) {
    Fail(kErrXMLTagMismatch);
    return;
  }
  input_[count + 9] = '5';
}
