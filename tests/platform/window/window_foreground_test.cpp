// The foreground and the windows of the desktop as a whole: every
// top-level window in stacking order, bringing a window forward with the
// activation, what a thread's windows hold of the activation, and the
// built-in dialog class.
#include <string>
#include <thread>

#include "tests/platform/window/window_test_kit.h"

namespace window_test {
namespace {
using WindowForegroundTest = WindowTest;

constexpr UINT kQuietlyInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

std::vector<HWND> AllTopLevels() {
  std::vector<HWND> order;
  EnumWindows(
      [](HWND h, LPARAM context) {
        reinterpret_cast<std::vector<HWND> *>(context)->push_back(h);
        return 1;
      },
      reinterpret_cast<LPARAM>(&order));
  return order;
}

// Windows of another thread are listed with the calling thread's, in the
// one stacking order; the enumeration stops when the procedure says so.
TEST_F(WindowForegroundTest, EnumWindowsListsEveryThreadsWindowsFrontToBack) {
  const HWND a = Make(), b = Make();
  HWND other = 0;
  std::thread([&] {
    other = CreateWindowExA(WS_EX_TOPMOST, kClassName, "other", WS_POPUP, 0, 0, 5, 5, 0, 0, nullptr, nullptr);
    ASSERT_NE(other, 0u);
  }).join();
  // The thread ended and took its window with it.
  EXPECT_FALSE(IsWindow(other));
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, kQuietlyInPlace);
  std::vector<HWND> order = AllTopLevels();
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], a);
  EXPECT_EQ(order[1], b);
  int visited = 0;
  EnumWindows(
      [](HWND, LPARAM context) {
        ++*reinterpret_cast<int *>(context);
        return 0;
      },
      reinterpret_cast<LPARAM>(&visited));
  EXPECT_EQ(visited, 1);
  EXPECT_FALSE(EnumWindows(nullptr, 0));
}

// SetForegroundWindow raises the top-level window a child lies in and
// activates it; the thread's record of the activation follows, and a
// thread that holds nothing gets zeros.
TEST_F(WindowForegroundTest, TheForegroundWindowIsRaisedActiveAndKnownToItsThread) {
  const HWND a = Make(WS_POPUP | WS_VISIBLE), b = Make(WS_POPUP | WS_VISIBLE);
  const HWND child = Make(WS_CHILD | WS_VISIBLE, a);
  ASSERT_EQ(AllTopLevels()[0], b);
  EXPECT_TRUE(SetForegroundWindow(child));
  EXPECT_EQ(AllTopLevels()[0], a);
  EXPECT_EQ(GetActiveWindow(), a);
  SetFocus(child);
  GUITHREADINFO info{sizeof(GUITHREADINFO), 0, 0, 0};
  ASSERT_TRUE(GetGUIThreadInfo(OsThreadId(), &info));
  EXPECT_EQ(info.hwndActive, a);
  EXPECT_EQ(info.hwndFocus, child);
  EXPECT_EQ(info.hwndCapture, 0u);
  GUITHREADINFO elsewhere{sizeof(GUITHREADINFO), 1, 1, 1};
  ASSERT_TRUE(GetGUIThreadInfo(OsThreadId() + 1, &elsewhere));
  EXPECT_EQ(elsewhere.hwndActive, 0u);
  EXPECT_EQ(elsewhere.hwndFocus, 0u);
  GUITHREADINFO wrongSize{sizeof(GUITHREADINFO) - 1, 0, 0, 0};
  EXPECT_FALSE(GetGUIThreadInfo(OsThreadId(), &wrongSize));
  EXPECT_FALSE(GetGUIThreadInfo(OsThreadId(), nullptr));
  const HWND gone = Make();
  DestroyWindow(gone);
  EXPECT_FALSE(SetForegroundWindow(gone));
  EXPECT_EQ(GetActiveWindow(), a);
  SetFocus(0);
  SetActiveWindow(0);
}

// Dialog windows are made by the built-in class's atom; GetClassWord tells
// them from windows of registered classes.
TEST_F(WindowForegroundTest, DialogWindowsAreOfTheBuiltInClassAtom) {
  const HWND dialog = CreateWindowExA(0, MAKEINTATOM(kDialogClassAtom), "dialog", WS_POPUP | WS_CAPTION, 0, 0, 20, 20,
                                      0, 0, nullptr, nullptr);
  ASSERT_NE(dialog, 0u);
  made_.push_back(dialog);
  EXPECT_EQ(GetClassWord(dialog, GCW_ATOM), kDialogClassAtom);
  const HWND plain = Make();
  EXPECT_EQ(GetClassWord(plain, GCW_ATOM), atom_);
  EXPECT_EQ(GetClassWord(plain, GWL_STYLE), 0) << "only the atom is asked for";
  EXPECT_FALSE(UnregisterClassA(MAKEINTATOM(kDialogClassAtom), nullptr)) << "the built-in class stays";
  DestroyWindow(dialog);
  EXPECT_EQ(GetClassWord(dialog, GCW_ATOM), 0);
}
}  // namespace
}  // namespace window_test
