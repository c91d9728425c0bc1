// The plans of the descriptors in use, each compiled once. The key is the
// descriptor's bytes (up to its name), so a plan can never outlive what it
// was made from:
// a descriptor edited in place, or a new one where a freed one was, finds
// the plan of the bytes it holds now. A plan also depends on the layout
// settings of the code-generation target, which are kept with it and
// checked at each use. The cache holds at most kMaxPlans plans and
// kMaxBytes of keys and plans, and lets the oldest go first; a plan let go
// while in use lives on with its users.
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/flatten/flatten_internal.h"
#include "zr/codegen_target.h"

namespace {

constexpr size_t kMaxPlans = 256;
constexpr size_t kMaxBytes = size_t(1) << 20;

struct Cached {
  int16 maxAlign;
  int32 clusterAlignMode;
  std::shared_ptr<const FlatPlan> plan;  // null: the descriptor has none
  size_t bytes;                          // of key and plan, for the bound
};

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class PlanCache {
 public:
  // The cached entry of the descriptor under the target's settings, or
  // false.
  bool Find(std::string_view key, const CodeGenTarget &target, std::shared_ptr<const FlatPlan> *plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = plans_.find(key);
    if (found == plans_.end() || found->second.maxAlign != target.maxAlign ||
        found->second.clusterAlignMode != target.clusterAlignMode)
      return false;
    *plan = found->second.plan;
    return true;
  }

  // Keeps the plan made for the descriptor under the target's settings,
  // in place of one made under other settings.
  void Keep(std::string_view key, const CodeGenTarget &target, std::shared_ptr<const FlatPlan> plan) {
    const size_t bytes = key.size() + sizeof(Cached) +
                         (plan ? sizeof(FlatPlan) + plan->steps.size() * sizeof(FlatStep) +
                                     plan->fields.size() * sizeof(FlatField)
                               : 0);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = plans_.find(key);
    if (found != plans_.end()) {
      bytes_ -= found->second.bytes;
      found->second = {target.maxAlign, target.clusterAlignMode, std::move(plan), bytes};
      bytes_ += bytes;
      return;
    }
    while (kept_ > 0 && (kept_ == kMaxPlans || bytes_ + bytes > kMaxBytes)) {
      const auto oldest = plans_.find(*order_[first_]);
      bytes_ -= oldest->second.bytes;
      plans_.erase(oldest);
      first_ = (first_ + 1) % kMaxPlans;
      --kept_;
    }
    const auto added =
        plans_.emplace(std::string(key), Cached{target.maxAlign, target.clusterAlignMode, std::move(plan), bytes});
    order_[(first_ + kept_) % kMaxPlans] = &added.first->first;
    ++kept_;
    bytes_ += bytes;
  }

 private:
  std::mutex mutex_;
  // Keys stay where they are while their entry lives, so the order of
  // arrival, a ring of kept_ keys from first_, can point at them.
  std::unordered_map<std::string, Cached, KeyHash, std::equal_to<>> plans_;
  std::array<const std::string *, kMaxPlans> order_{};
  size_t first_ = 0, kept_ = 0;
  size_t bytes_ = 0;
};

// Never destroyed: threads may flatten until the process ends.
PlanCache &Cache() {
  static PlanCache *cache = new PlanCache;
  return *cache;
}

}  // namespace

std::shared_ptr<const FlatPlan> FlatPlanOf(const TypeDesc *cluster) {
  // The bytes up to the end of the elements: the size word of a top-level
  // cluster past 0xFFFF bytes saturates, so it cannot tell where the
  // descriptor ends.
  const std::string_view key(reinterpret_cast<const char *>(cluster), size_t(TDBodyEnd(cluster)));
  const CodeGenTarget &target = *CurrentCodeGenTarget();
  std::shared_ptr<const FlatPlan> plan;
  if (Cache().Find(key, target, &plan)) return plan;
  plan = CompileFlatPlan(cluster);
  Cache().Keep(key, target, plan);
  return plan;
}
