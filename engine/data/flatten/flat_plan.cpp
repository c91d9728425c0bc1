// Compiling a cluster's descriptor into a plan. The descriptor is first
// checked for kinds that plans cover without laying anything out, so that
// layout warnings about other kinds still come from the walk at each use
// and never from compiling.
#include "data/flatten/flatten_internal.h"

namespace {

// Kinds a plan covers: numbers, Booleans, strings, clusters of them,
// measurements over them (time stamps as runs, the others handed to the
// walk whole), and the datums handed to the walk whose size in place is a
// fixed 4 bytes (arrays, paths, variants, refnums).
struct CoverWalk : DatumWalk<CoverWalk, bool> {
  bool Number(const TypeDesc *) { return true; }
  bool Boolean(const TypeDesc *) { return true; }
  bool String(const TypeDesc *) { return true; }
  bool Path(const TypeDesc *) { return true; }
  bool Array(const TypeDesc *) { return true; }
  bool Variant(const TypeDesc *) { return true; }
  bool Refnum(const TypeDesc *) { return true; }
  bool Cluster(const TypeDesc *td) {
    const TypeDesc *element = td + 6;
    for (int32 i = TDGetU16(td, 4); i > 0; --i, element = TDPNext(element))
      if (!Visit(element)) return false;
    return true;
  }
  bool Optional(const TypeDesc *) { return false; }
  bool AZHandle(const TypeDesc *) { return false; }
  bool Union(const TypeDesc *) { return false; }
  bool Flat(const TypeDesc *) { return false; }
};

// Lays out a covered descriptor into the plan's fields and steps, value
// offsets counted from base.
struct CompileWalk : DatumWalk<CompileWalk, void> {
  CompileWalk(const TypeDesc *root, FlatPlan &plan) : root(root), plan(plan) {}
  const TypeDesc *root;
  FlatPlan &plan;

  void Number(const TypeDesc *td, int32 base) {
    const uInt8 code = TDCode(td);
    // Codes 0x0F and 0x10 have no bytes: the walk handles them as it
    // always has.
    if (FlatNumSize(code) == 0) return Value(td, base);
    int32 items;
    const FlatOp op = NumberOp(code, &items);
    Run(op, td, base, items);
    if (code >= TypeCode::EB && code <= TypeCode::EL) {
      plan.allOrNothing = false;
      const uInt16 last = TDGetU16(td, 4);
      if (last) plan.steps.push_back({FlatOp::Clamp, uInt8(NumericSize(code)), base, 0, last, 0, 0});
    }
  }
  void Boolean(const TypeDesc *td, int32 base) {
    plan.byteBooleans = true;
    plan.allOrNothing = false;
    Run(FlatOp::Bytes, td, base, 1);
  }
  void String(const TypeDesc *td, int32 base) {
    if (!BoundIsVariable(TDGetI32(td, 4))) return Value(td, base);
    const int32 field = Field(td, base);
    plan.steps.push_back({FlatOp::String, 0, base, plan.fixedFlat, 1, field, field + 1});
    plan.fixedFlat += 4;
    plan.onlyRuns = false;
    plan.allOrNothing = false;
  }
  void Cluster(const TypeDesc *td, int32 base) {
    ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
      Visit(e, base + offset);
      return false;
    });
  }
  // A time stamp is a run of its own, and a time-stamp flavour around any
  // other layout is its inner type; waveforms and the other measurements
  // are left to the walk, which knows their older layouts.
  void Measure(const TypeDesc *td, int32 base) {
    if (TDGetI16(td, 4) != kFlavourTimestamp) return Value(td, base);
    if (!IsTimestampValue(td)) return Visit(td + 6, base);
    plan.allOrNothing = false;
    Run(FlatOp::Stamp, td, base, 1);
  }
  void Path(const TypeDesc *td, int32 base) { Value(td, base); }
  void Array(const TypeDesc *td, int32 base) { Value(td, base); }
  void Variant(const TypeDesc *td, int32 base) { Value(td, base); }
  void Refnum(const TypeDesc *td, int32 base) { Value(td, base); }
  // Never reached: the cover walk admits no other kind.
  void AZHandle(const TypeDesc *td, int32 base) { Value(td, base); }
  void Union(const TypeDesc *td, int32 base) { Value(td, base); }
  void Flat(const TypeDesc *td, int32 base) { Value(td, base); }

  void Value(const TypeDesc *td, int32 base) {
    const int32 field = Field(td, base);
    plan.steps.push_back({FlatOp::Value, 0, base, plan.fixedFlat, 1, field, field + 1});
    plan.onlyRuns = false;
    plan.selfContained = false;
    plan.allOrNothing = false;
  }
  // items numbers of one conversion at base, joined to the last run when
  // they follow it in memory (enum clamps after that run stay after it).
  void Run(FlatOp op, const TypeDesc *td, int32 base, int32 items) {
    const int32 field = Field(td, base);
    FlatStep *last = nullptr;
    for (auto step = plan.steps.rbegin(); step != plan.steps.rend(); ++step) {
      if (step->op == FlatOp::Clamp) continue;
      last = &*step;
      break;
    }
    if (last && last->op == op && last->fieldEnd == field &&
        last->offset + last->items * MemoryItemSize(op) == base) {
      last->items += items;
      last->fieldEnd = field + 1;
    } else {
      plan.steps.push_back({op, 0, base, plan.fixedFlat, items, field, field + 1});
    }
    plan.fixedFlat += items * FlatItemSize(op);
  }
  int32 Field(const TypeDesc *td, int32 base) {
    plan.fields.push_back({base, int32(td - root)});
    return int32(plan.fields.size()) - 1;
  }
};

// Sets the plan's valueOrder where its values convert by one byte
// shuffle (see FlatPlan::byValueOrder).
void SetValueOrder(FlatPlan &plan) {
  if (!plan.onlyRuns || plan.size != plan.fixedFlat || plan.size > 16) return;
  for (int32 b = 0; b < 16; ++b) plan.valueOrder[b] = uInt8(b);
  for (const FlatStep &step : plan.steps) {
    if (step.offset != step.flatOffset) return;
    int32 size = 0;
    switch (step.op) {
      case FlatOp::Bytes: continue;
      case FlatOp::Swap2: size = 2; break;
      case FlatOp::Swap4: size = 4; break;
      case FlatOp::Swap8: size = 8; break;
      default: return;
    }
    for (int32 k = 0; k < step.items; ++k) {
      const int32 item = step.offset + k * size;
      for (int32 j = 0; j < size; ++j) plan.valueOrder[item + j] = uInt8(item + size - 1 - j);
    }
  }
  plan.byValueOrder = true;
}

// Sets the plan's numberedStrings where its steps are pairs of one 4- or
// 8-byte number and a string (see FlatPlan::numberedStrings).
void SetNumberedStrings(FlatPlan &plan) {
  if (plan.steps.size() % 2 != 0) return;
  std::vector<FlatNumberedString> pairs;
  for (size_t i = 0; i < plan.steps.size(); i += 2) {
    const FlatStep &number = plan.steps[i], &string = plan.steps[i + 1];
    const bool oneNumber = (number.op == FlatOp::Swap4 || number.op == FlatOp::Swap8) && number.items == 1;
    if (!oneNumber || string.op != FlatOp::String) return;
    pairs.push_back({number.offset, FlatItemSize(number.op), string.offset});
  }
  plan.numberedStrings = std::move(pairs);
}

}  // namespace

std::shared_ptr<const FlatPlan> CompileFlatPlan(const TypeDesc *cluster) {
  CoverWalk cover;
  if (!cover.Visit(cluster)) return nullptr;
  auto plan = std::make_shared<FlatPlan>();
  CompileWalk compile(cluster, *plan);
  compile.Visit(cluster, 0);
  // A cluster of nothing is left to the walk, which touches no stream for it.
  if (plan->steps.empty()) return nullptr;
  plan->size = DataSize(cluster);
  SetValueOrder(*plan);
  if (plan->selfContained && !plan->onlyRuns) {
    int32 runs = 0;
    for (const FlatStep &step : plan->steps) {
      if (step.op == FlatOp::String) {
        plan->strings.push_back({step.offset, runs});
        runs = 0;
      } else if (step.op != FlatOp::Clamp) {
        runs += step.items * FlatItemSize(step.op);
      }
    }
    plan->flatAfterStrings = runs;
    SetNumberedStrings(*plan);
  }
  return plan;
}

const FlatPlan &StringPlan() {
  static const FlatPlan plan = [] {
    FlatPlan p;
    p.steps.push_back({FlatOp::String, 0, 0, 0, 1, 0, 1});
    p.fields.push_back({0, 0});
    p.strings.push_back({0, 0});
    p.size = 4;
    p.fixedFlat = 4;
    p.onlyRuns = false;
    p.allOrNothing = false;
    return p;
  }();
  return plan;
}
