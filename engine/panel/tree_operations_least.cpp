// The least form of the tree control's operations, which the tree control
// replaces.
// Tree operations, recorded: no tree control keeps items in this engine
// yet, so the default actions of the tree filter events are noted with the
// drag state the tree had, for whoever inspects them.
#include <map>
#include <mutex>
#include <utility>

#include "zr/tree_operations.h"

namespace {

struct TreeLog {
  std::mutex lock;
  std::map<std::pair<ObjHeap, int32>, int32> dragStates;
  std::vector<TreeOperationRecord> ops;
};

TreeLog &Log() {
  static TreeLog *log = new TreeLog;
  return *log;
}

}  // namespace

void TreeSetDragState(ObjHeap heap, int32 tree, int32 state) {
  TreeLog &l = Log();
  std::lock_guard<std::mutex> g(l.lock);
  l.dragStates[{heap, tree}] = state;
}

void TreeOperation(ObjHeap heap, int32 tree, int32 op) {
  TreeLog &l = Log();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.dragStates.find({heap, tree});
  l.ops.push_back(TreeOperationRecord{heap, tree, op, it == l.dragStates.end() ? 0 : it->second});
}

std::vector<TreeOperationRecord> TreeOperationsRecorded(void) {
  TreeLog &l = Log();
  std::lock_guard<std::mutex> g(l.lock);
  return l.ops;
}

void TreeOperationsClear(void) {
  TreeLog &l = Log();
  std::lock_guard<std::mutex> g(l.lock);
  l.ops.clear();
  l.dragStates.clear();
}
