// Flattening and unflattening against memcpy of the same bytes and against
// the peers a user would pick, in the same run: a 1 MB array of doubles,
// an array of clusters {I32, DBL}, a 1 000 000-element string array, an
// array of 500 000 clusters {I32, String, DBL, String} (1 000 000
// strings) and 4096 strings of 256 bytes. String values are flattened
// into a long string and unflattened both into an empty value (the
// previous result is released outside the timing) and into the value the
// previous iteration made. The peers (bench/flatten_peers.h) do the same
// jobs with a std::vector<std::string> and a vector of structs, from and
// to the same flat bytes. Numbers are held to twice the time of memcpy;
// strings to a share of their peer's time, memcpy printed beside it; the
// 256-byte strings, whose copy is the work, to twice the time of memcpy.
//
// The scattered rows make each string (the engine's handles, the peers'
// strings) with a kept block after it, so that strings do not lie one
// after another as a program that made other data between them leaves
// them; they flatten and unflatten into the value holding those strings.
//
// The unflattening benchmarks read once before they are timed. The first
// read into an empty value makes a million master pointers and touches
// tens of MB of pages fresh from the system, which later reads reuse;
// memcpy copies into a buffer touched when it was made. Timed cold, that
// first read decided the figure whenever it alone outlasted the minimum
// time (on a loaded machine, 0.5 to 0.9 s against 0.1 s warm), so the
// ratio swung fivefold from one run to the next.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/flatten_peers.h"
#include "bench/ratio_main.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

constexpr int32 kBytes = 1 << 20;
constexpr int32 kStrings = 1000000;
constexpr int32 kLongStrings = 4096;
constexpr int32 kLongLength = 256;
// The block kept after each scattered string.
constexpr int32 kKeptBytes = 32;

// 1-D variable DBL array; 1-D variable array of cluster {I32, DBL}; 1-D
// variable string array; 1-D variable array of cluster {I32, String, DBL,
// String}.
const uInt8 kDoubles[] = {0x0E, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x0A, 0x00};
const uInt8 kClusters[] = {0x18, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0E, 0x00,
                           0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0A, 0x00};
const uInt8 kStringArray[] = {0x12, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
                              0xFF, 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
const uInt8 kStringClusters[] = {0x28, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0x1E, 0x00, 0x50, 0x00, 0x04, 0x00, 0x04, 0x00, 0x03, 0x00,
                                 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00,
                                 0x0A, 0x00, 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

// Text n: 0 to 23 letters, the length varying with n; or length letters.
std::string Text(int32 n, int32 length = -1) {
  if (length < 0) length = (n * 7) % 24;
  std::string text(size_t(length), ' ');
  for (int32 i = 0; i < length; ++i) text[size_t(i)] = char('a' + (n + i) % 26);
  return text;
}

// Where the strings of a value are made: one after another, or each with
// a kept block after it.
struct Strings {
  bool scatter = false;
  std::vector<UHandle> kept;
  ~Strings() {
    for (UHandle h : kept) DSDisposeHandle(h);
  }
  UHandle Make(const std::string &text) {
    const int32 length = int32(text.size());
    UHandle h = DSNewHandle(size_t(4 + length));
    std::memcpy(*h, &length, 4);
    std::memcpy(*h + 4, text.data(), text.size());
    if (scatter) kept.push_back(DSNewHandle(kKeptBytes));
    return h;
  }
};

// Element i of each kind of value in memory.
using Fill = void (*)(uInt8 *element, int32 i, Strings &strings);
void FillBytes(uInt8 *element, int32 i, int32 size) {
  for (int32 b = 0; b < size; ++b) element[b] = uInt8((4 + i * size + b) * 7);
}
void FillDouble(uInt8 *e, int32 i, Strings &) { FillBytes(e, i, 8); }
void FillCluster(uInt8 *e, int32 i, Strings &) { FillBytes(e, i, 12); }
void FillString(uInt8 *e, int32 i, Strings &strings) {
  const UHandle s = strings.Make(Text(i));
  std::memcpy(e, &s, 4);
}
void FillLongString(uInt8 *e, int32 i, Strings &strings) {
  const UHandle s = strings.Make(Text(i, kLongLength));
  std::memcpy(e, &s, 4);
}
double ValueOf(int32 i) { return i * 0.25; }
void FillStringCluster(uInt8 *e, int32 i, Strings &strings) {
  const double value = ValueOf(i);
  const UHandle name = strings.Make(Text(i)), unit = strings.Make(Text(i + 5));
  std::memcpy(e, &i, 4);
  std::memcpy(e + 4, &name, 4);
  std::memcpy(e + 8, &value, 8);
  std::memcpy(e + 16, &unit, 4);
}

struct Fixture {
  // count elements of elementSize bytes, each filled by fill; with
  // scatter, the value read into is made the same way, so that reading
  // into it keeps its scattered strings.
  Fixture(const uInt8 *td, int32 count, int32 elementSize, Fill fill, bool scatter = false) : td(td) {
    strings.scatter = scatter;
    array = Make(count, elementSize, fill);
    if (scatter) back = Make(count, elementSize, fill);
    flat.resize(size_t(FlatSize(td, &array)));
    FlattenData(flat.data(), td, &array);
    copy.resize(flat.size());
  }
  ~Fixture() {
    DeflateData(td, &array, &array + 1);
    DeflateData(td, &back, &back + 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
  UHandle Make(int32 count, int32 elementSize, Fill fill) {
    UHandle h = DSNewHClr(size_t(4 + int64(count) * elementSize));
    std::memcpy(*h, &count, 4);
    for (int32 i = 0; i < count; ++i) fill(*h + 4 + int64(i) * elementSize, i, strings);
    return h;
  }
  const uInt8 *td;
  Strings strings;
  UHandle array = nullptr, back = nullptr;
  LStrHandle text = nullptr;
  std::vector<uInt8> flat, copy;
};

// A peer's values: those it flattens, those it reads into, the bytes it
// writes and, when scattered, the blocks kept after its strings.
template <typename T>
struct Peer {
  std::vector<T> values, back;
  std::vector<uInt8> out;
  std::vector<std::unique_ptr<char[]>> kept;
  bool scatter = false;
  std::string Make(const std::string &text) {
    std::string s(text);
    if (scatter) kept.emplace_back(new char[kKeptBytes]);
    return s;
  }
};

// The peer's values made by make(peer, i); with scatter, the values read
// into too, so that reading into them keeps their scattered strings.
template <typename T, typename Make>
Peer<T> MakePeer(int32 count, bool scatter, Make make) {
  Peer<T> peer;
  peer.scatter = scatter;
  auto fill = [&](std::vector<T> &values) {
    values.reserve(size_t(count));
    for (int32 i = 0; i < count; ++i) values.push_back(make(peer, i));
  };
  fill(peer.values);
  if (scatter) fill(peer.back);
  return peer;
}
Peer<std::string> MakeStringPeer(int32 count, bool scatter) {
  return MakePeer<std::string>(count, scatter, [](Peer<std::string> &peer, int32 i) { return peer.Make(Text(i)); });
}
Peer<peers::Entry> MakeEntryPeer(int32 count, bool scatter) {
  return MakePeer<peers::Entry>(count, scatter, [](Peer<peers::Entry> &peer, int32 i) {
    std::string name = peer.Make(Text(i)), unit = peer.Make(Text(i + 5));
    return peers::Entry{i, std::move(name), ValueOf(i), std::move(unit)};
  });
}

// Made after the memory zones start and freed before they stop.
Fixture *gDoubles = nullptr, *gClusters = nullptr, *gStrings = nullptr, *gStringClusters = nullptr,
        *gScatteredStrings = nullptr, *gScatteredStringClusters = nullptr, *gLongStrings = nullptr;
Peer<std::string> gStringPeer, gScatteredStringPeer;
Peer<peers::Entry> gEntryPeer, gScatteredEntryPeer;

// The peers write the engine's flat bytes, so they do the same job.
template <typename T, typename Write>
bool SameBytes(Peer<T> &peer, const Fixture &f, Write write) {
  write(peer.values, peer.out);
  return peer.out == f.flat;
}

bool MakeFixtures() {
  gDoubles = new Fixture(kDoubles, kBytes / 8, 8, FillDouble);
  gClusters = new Fixture(kClusters, kBytes / 12, 12, FillCluster);
  gStrings = new Fixture(kStringArray, kStrings, 4, FillString);
  gStringClusters = new Fixture(kStringClusters, kStrings / 2, 20, FillStringCluster);
  gScatteredStrings = new Fixture(kStringArray, kStrings, 4, FillString, true);
  gScatteredStringClusters = new Fixture(kStringClusters, kStrings / 2, 20, FillStringCluster, true);
  gLongStrings = new Fixture(kStringArray, kLongStrings, 4, FillLongString);
  gStringPeer = MakeStringPeer(kStrings, false);
  gScatteredStringPeer = MakeStringPeer(kStrings, true);
  gEntryPeer = MakeEntryPeer(kStrings / 2, false);
  gScatteredEntryPeer = MakeEntryPeer(kStrings / 2, true);
  return SameBytes(gStringPeer, *gStrings, peers::WriteStrings) &&
         SameBytes(gScatteredStringPeer, *gScatteredStrings, peers::WriteStrings) &&
         SameBytes(gEntryPeer, *gStringClusters, peers::WriteEntries) &&
         SameBytes(gScatteredEntryPeer, *gScatteredStringClusters, peers::WriteEntries);
}

void FreeFixtures() {
  for (Fixture *f : {gDoubles, gClusters, gStrings, gStringClusters, gScatteredStrings, gScatteredStringClusters,
                     gLongStrings})
    delete f;
}

void Memcpy(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    std::memcpy(f.copy.data(), f.flat.data(), f.flat.size());
    benchmark::ClobberMemory();
  }
}
void Flatten(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    FlattenData(f.copy.data(), f.td, &f.array);
    benchmark::ClobberMemory();
  }
}
// Into a long string, sized by the flattener itself.
void FlattenToString(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    if (FlattenToLStr(&f.text, f.td, &f.array, 0) != kErrNone) state.SkipWithError("flatten failed");
    benchmark::ClobberMemory();
  }
}
// Reads the flat bytes into f.back; releases what it holds.
void ReadBack(Fixture &f) { UnflattenDataCore(f.flat.data(), 0, f.td, &f.back, int32(f.flat.size()), 0); }
void ReleaseBack(Fixture &f) {
  DeflateData(f.td, &f.back, &f.back + 1);
  f.back = nullptr;
}

// Into the value the previous iteration made.
void Unflatten(benchmark::State &state, Fixture &f) {
  ReadBack(f);
  for (auto _ : state) {
    ReadBack(f);
    benchmark::ClobberMemory();
  }
}
void UnflattenIntoEmpty(benchmark::State &state, Fixture &f) {
  ReleaseBack(f);
  ReadBack(f);
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseBack(f);
    state.ResumeTiming();
    ReadBack(f);
    benchmark::ClobberMemory();
  }
}

// The peers' jobs, from and to the engine fixture's flat bytes.
template <typename T, typename Write>
void PeerFlatten(benchmark::State &state, Peer<T> &peer, Write write) {
  for (auto _ : state) {
    write(peer.values, peer.out);
    benchmark::ClobberMemory();
  }
}
template <typename T, typename Read>
void PeerUnflatten(benchmark::State &state, Peer<T> &peer, const Fixture &f, Read read) {
  if (!read(f.flat, peer.back)) return state.SkipWithError("read failed");
  for (auto _ : state) {
    read(f.flat, peer.back);
    benchmark::ClobberMemory();
  }
}
template <typename T, typename Read>
void PeerUnflattenIntoEmpty(benchmark::State &state, Peer<T> &peer, const Fixture &f, Read read) {
  if (!read(f.flat, peer.back)) return state.SkipWithError("read failed");
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<T>().swap(peer.back);
    state.ResumeTiming();
    read(f.flat, peer.back);
    benchmark::ClobberMemory();
  }
}

void MemcpyDoubles(benchmark::State &s) { Memcpy(s, *gDoubles); }
void FlattenDoubles(benchmark::State &s) { Flatten(s, *gDoubles); }
void UnflattenDoubles(benchmark::State &s) { Unflatten(s, *gDoubles); }
void MemcpyClusters(benchmark::State &s) { Memcpy(s, *gClusters); }
void FlattenClusters(benchmark::State &s) { Flatten(s, *gClusters); }
void UnflattenClusters(benchmark::State &s) { Unflatten(s, *gClusters); }

void MemcpyStrings(benchmark::State &s) { Memcpy(s, *gStrings); }
void FlattenStrings(benchmark::State &s) { FlattenToString(s, *gStrings); }
void UnflattenStringsEmpty(benchmark::State &s) { UnflattenIntoEmpty(s, *gStrings); }
void UnflattenStringsExisting(benchmark::State &s) { Unflatten(s, *gStrings); }
void PeerFlattenStrings(benchmark::State &s) { PeerFlatten(s, gStringPeer, peers::WriteStrings); }
void PeerUnflattenStringsEmpty(benchmark::State &s) {
  PeerUnflattenIntoEmpty(s, gStringPeer, *gStrings, peers::ReadStrings);
}
void PeerUnflattenStringsExisting(benchmark::State &s) {
  PeerUnflatten(s, gStringPeer, *gStrings, peers::ReadStrings);
}
void FlattenScatteredStrings(benchmark::State &s) { FlattenToString(s, *gScatteredStrings); }
void UnflattenScatteredStringsExisting(benchmark::State &s) { Unflatten(s, *gScatteredStrings); }
void PeerFlattenScatteredStrings(benchmark::State &s) {
  PeerFlatten(s, gScatteredStringPeer, peers::WriteStrings);
}
void PeerUnflattenScatteredStringsExisting(benchmark::State &s) {
  PeerUnflatten(s, gScatteredStringPeer, *gScatteredStrings, peers::ReadStrings);
}

void MemcpyStringClusters(benchmark::State &s) { Memcpy(s, *gStringClusters); }
void FlattenStringClusters(benchmark::State &s) { FlattenToString(s, *gStringClusters); }
void UnflattenStringClustersEmpty(benchmark::State &s) { UnflattenIntoEmpty(s, *gStringClusters); }
void UnflattenStringClustersExisting(benchmark::State &s) { Unflatten(s, *gStringClusters); }
void PeerFlattenStringClusters(benchmark::State &s) { PeerFlatten(s, gEntryPeer, peers::WriteEntries); }
void PeerUnflattenStringClustersEmpty(benchmark::State &s) {
  PeerUnflattenIntoEmpty(s, gEntryPeer, *gStringClusters, peers::ReadEntries);
}
void PeerUnflattenStringClustersExisting(benchmark::State &s) {
  PeerUnflatten(s, gEntryPeer, *gStringClusters, peers::ReadEntries);
}
void FlattenScatteredStringClusters(benchmark::State &s) { FlattenToString(s, *gScatteredStringClusters); }
void UnflattenScatteredStringClustersExisting(benchmark::State &s) { Unflatten(s, *gScatteredStringClusters); }
void PeerFlattenScatteredStringClusters(benchmark::State &s) {
  PeerFlatten(s, gScatteredEntryPeer, peers::WriteEntries);
}
void PeerUnflattenScatteredStringClustersExisting(benchmark::State &s) {
  PeerUnflatten(s, gScatteredEntryPeer, *gScatteredStringClusters, peers::ReadEntries);
}

void MemcpyLongStrings(benchmark::State &s) { Memcpy(s, *gLongStrings); }
void FlattenLongStrings(benchmark::State &s) { FlattenToString(s, *gLongStrings); }
void UnflattenLongStringsExisting(benchmark::State &s) { Unflatten(s, *gLongStrings); }

BENCHMARK(MemcpyDoubles);
BENCHMARK(FlattenDoubles);
BENCHMARK(UnflattenDoubles);
BENCHMARK(MemcpyClusters);
BENCHMARK(FlattenClusters);
BENCHMARK(UnflattenClusters);
BENCHMARK(MemcpyStrings);
BENCHMARK(FlattenStrings);
BENCHMARK(UnflattenStringsEmpty);
BENCHMARK(UnflattenStringsExisting);
BENCHMARK(PeerFlattenStrings);
BENCHMARK(PeerUnflattenStringsEmpty);
BENCHMARK(PeerUnflattenStringsExisting);
BENCHMARK(FlattenScatteredStrings);
BENCHMARK(UnflattenScatteredStringsExisting);
BENCHMARK(PeerFlattenScatteredStrings);
BENCHMARK(PeerUnflattenScatteredStringsExisting);
BENCHMARK(MemcpyStringClusters);
BENCHMARK(FlattenStringClusters);
BENCHMARK(UnflattenStringClustersEmpty);
BENCHMARK(UnflattenStringClustersExisting);
BENCHMARK(PeerFlattenStringClusters);
BENCHMARK(PeerUnflattenStringClustersEmpty);
BENCHMARK(PeerUnflattenStringClustersExisting);
BENCHMARK(FlattenScatteredStringClusters);
BENCHMARK(UnflattenScatteredStringClustersExisting);
BENCHMARK(PeerFlattenScatteredStringClusters);
BENCHMARK(PeerUnflattenScatteredStringClustersExisting);
BENCHMARK(MemcpyLongStrings);
BENCHMARK(FlattenLongStrings);
BENCHMARK(UnflattenLongStringsExisting);

// The rows of one kind of string value: against memcpy without a goal,
// against its peer with the goals, plain and scattered.
void PrintStringRatios(const RatioReporter &reporter, const std::string &kind, const std::string &name,
                       const std::string &peer) {
  auto row = [&](const std::string &what, const std::string &run, const std::string &baseline, double goal,
                 const char *how = "") {
    reporter.PrintRatio((what + ", " + kind + how).c_str(), run, baseline, goal);
  };
  row("flatten to a string / memcpy", "Flatten" + name, "Memcpy" + name, 0);
  row("unflatten into empty / memcpy", "Unflatten" + name + "Empty", "Memcpy" + name, 0);
  row("unflatten into existing / memcpy", "Unflatten" + name + "Existing", "Memcpy" + name, 0);
  row("flatten to a string / " + peer, "Flatten" + name, "PeerFlatten" + name, 0.75);
  row("unflatten into empty / " + peer, "Unflatten" + name + "Empty", "PeerUnflatten" + name + "Empty", 0.5);
  row("unflatten into existing / " + peer, "Unflatten" + name + "Existing", "PeerUnflatten" + name + "Existing",
      0.75);
  row("flatten to a string / " + peer, "FlattenScattered" + name, "PeerFlattenScattered" + name, 0.75,
      ", scattered");
  row("unflatten into existing / " + peer, "UnflattenScattered" + name + "Existing",
      "PeerUnflattenScattered" + name + "Existing", 0.75, ", scattered");
}

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp = [] { return MemInit() == kErrNone && MakeFixtures(); },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("flatten / memcpy, doubles", "FlattenDoubles", "MemcpyDoubles", 2.0);
             reporter.PrintRatio("unflatten / memcpy, doubles", "UnflattenDoubles", "MemcpyDoubles", 2.0);
             reporter.PrintRatio("flatten / memcpy, clusters", "FlattenClusters", "MemcpyClusters", 2.0);
             reporter.PrintRatio("unflatten / memcpy, clusters", "UnflattenClusters", "MemcpyClusters", 2.0);
             PrintStringRatios(reporter, "strings", "Strings", "vector<string>");
             PrintStringRatios(reporter, "string clusters", "StringClusters", "vector of structs");
             reporter.PrintRatio("flatten to a string / memcpy, 256-byte strings", "FlattenLongStrings",
                                 "MemcpyLongStrings", 2.0);
             reporter.PrintRatio("unflatten into existing / memcpy, 256-byte strings", "UnflattenLongStringsExisting",
                                 "MemcpyLongStrings", 2.0);
           },
       .tearDown =
           [] {
             FreeFixtures();
             MemFinish();
           }});
}
