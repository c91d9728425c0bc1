// Window handles, classes, longs, properties and text; making and
// destroying windows, on one thread and on several.
#include <thread>

#include "platform/locale/codepage.h"
#include "tests/platform/window/window_test_kit.h"

namespace window_test {
namespace {
using WindowTableTest = WindowTest;

// Every call refuses a handle whose window is gone, also when its slot
// holds a new window, and handles that were never given out.
TEST_F(WindowTableTest, StaleHandlesAreRefused) {
  HWND old = Make();
  ASSERT_TRUE(DestroyWindow(old));
  HWND reused = Make();
  ASSERT_EQ(reused & 0xFFFF, old & 0xFFFF);  // the freed slot is taken again...
  ASSERT_NE(reused, old);                    // ...under a new generation
  ASSERT_TRUE(SetPropA(reused, "p", 1));
  for (HWND h : {old, HWND(0), HWND(1), HWND(0xFFFFFFFF), HWND(0x7FFFFFFF), HWND(0x00010000)}) {
    SCOPED_TRACE(h);
    POINT pt{0, 0};
    RECT r;
    char text[8];
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0) && h != 0);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(SetWindowPos(h, 0, 1, 1, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ClientToScreen(h, &pt));
    EXPECT_FALSE(SetPropA(h, "p", 2));
    EXPECT_EQ(GetPropA(h, "p"), 0);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
    EXPECT_FALSE(SetWindowTextA(h, "x"));
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 0);
    EXPECT_EQ(GetParent(h), 0u);
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), 0u);
    EXPECT_FALSE(DestroyWindow(h));
  }
  Drain();  // the post to window 0 went to this thread
  EXPECT_EQ(GetPropA(reused, "p"), 1);
  EXPECT_TRUE(RemovePropA(reused, "p"));
}

TEST_F(WindowTableTest, ClassesByNameAndAtomInBothForms) {
  made_.push_back(CreateWindowExA(0, "ZRTESTWINDOW", nullptr, 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr));
  EXPECT_NE(made_.back(), 0u) << "names compare without case";
  HWND byAtom = CreateWindowExA(0, MAKEINTATOM(atom_), nullptr, 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
  ASSERT_NE(byAtom, 0u);
  made_.push_back(byAtom);
  EXPECT_FALSE(IsWindowUnicode(byAtom));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", nullptr, 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr), 0u);

  WNDCLASSEXA again{0, RecordingProc, 0, nullptr, 0, 0, 0, "zrtestwindow"};
  EXPECT_EQ(RegisterClassExA(&again), 0) << "a name is registered once";
  WNDCLASSEXW wide{0, RecordingProc, 0, nullptr, 0, 0, 0, u"ZRWideWindow"};
  const ATOM wideAtom = RegisterClassExW(&wide);
  ASSERT_NE(wideAtom, 0);
  HWND w = CreateWindowExW(0, u"ZRWideWindow", u"t", WS_POPUP, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(IsWindowUnicode(w));
  EXPECT_FALSE(UnregisterClassW(u"ZRWideWindow", nullptr)) << "a class goes only without windows";
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassW(u"ZRWideWindow", nullptr));
  EXPECT_FALSE(UnregisterClassA("ZRWideWindow", nullptr));

  WNDCLASSEXA bad{0, nullptr, 0, nullptr, 0, 0, 0, "NoProcedure"};
  EXPECT_EQ(RegisterClassExA(&bad), 0);
  WNDCLASSEXA oddExtra{0, RecordingProc, 3, nullptr, 0, 0, 0, "OddExtra"};
  EXPECT_EQ(RegisterClassExA(&oddExtra), 0);
}

TEST_F(WindowTableTest, LongsPropertiesAndSubclassing) {
  HWND w = Make(WS_POPUP | WS_DISABLED);
  struct Row {
    int index;
    intptr_t value;
    bool kept;
  } const rows[] = {{0, 11, true}, {4, 12, true}, {8, -1, false}, {2, 13, false}, {GWL_USERDATA, 14, true},
                    {GWL_ID, 15, true}, {GWL_EXSTYLE, WS_EX_TOOLWINDOW, true}};
  for (const Row &r : rows) {
    SetWindowLongA(w, r.index, r.value);
    EXPECT_EQ(GetWindowLongA(w, r.index), r.kept ? r.value : 0) << r.index;
  }
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, true));  // it was disabled
  EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(log().MessagesOf(w).back(), WM_ENABLE);

  static WNDPROC previous;
  static int subclassed;
  subclassed = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    ++subclassed;
    return CallWindowProc(previous, h, m, wp, lp);
  };
  previous = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<intptr_t>(sub)));
  EXPECT_EQ(previous, &RecordingProc);
  log().Clear();
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(subclassed, 1);
  EXPECT_EQ(log().MessagesOf(w), std::vector<UINT>{WM_USER});
  SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<intptr_t>(previous));

  EXPECT_TRUE(SetPropA(w, "Zorrel Windh Private Property App", 77));
  EXPECT_EQ(GetPropA(w, "zorrel windh private property app"), 77);
  EXPECT_TRUE(SetPropA(w, "Zorrel Windh Private Property App", 78));
  EXPECT_EQ(GetWindowObjectCounts().properties, before_.properties + 1);
  EXPECT_EQ(RemovePropA(w, "Zorrel Windh Private Property App"), 78);
  EXPECT_EQ(GetPropA(w, "Zorrel Windh Private Property App"), 0);
}

// Text is the engine's code page through the A calls and UTF-16 through
// the W calls, whichever side set it.
TEST_F(WindowTableTest, TextCrossesBetweenTheCodePageAndUtf16) {
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  HWND w = Make();
  char bytes[16];
  char16_t units[16];
  ASSERT_TRUE(SetWindowTextA(w, "Caf\xE9 \x80"));
  EXPECT_EQ(GetWindowTextW(w, units, 16), 6);
  EXPECT_EQ(std::u16string(units), u"Caf\u00E9 \u20AC");
  ASSERT_TRUE(SetWindowTextW(w, u"\u4E2D\u00E9"));
  EXPECT_EQ(GetWindowTextLengthA(w), 2);
  EXPECT_EQ(GetWindowTextA(w, bytes, 16), 2);
  EXPECT_EQ(std::string(bytes), "?\xE9");
  ASSERT_TRUE(SetWindowTextA(w, "abcdef"));
  EXPECT_EQ(GetWindowTextA(w, bytes, 4), 3);
  EXPECT_EQ(std::string(bytes), "abc");
  EXPECT_EQ(GetWindowTextLengthW(w), 6);
}

// WM_NCCREATE answering 0 or WM_CREATE answering -1 refuses the window;
// the creation parameter arrives in both.
TEST_F(WindowTableTest, CreationMessagesMayRefuseTheWindow) {
  static int param = 3;
  struct Row {
    UINT refusing;
    LRESULT answer;
    bool made;
  } const rows[] = {{WM_NCCREATE, 0, false}, {WM_CREATE, -1, false}, {WM_CREATE, 0, true}};
  for (const Row &row : rows) {
    std::vector<void *> params;
    reaction() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT *answer) {
      if (m == WM_NCCREATE || m == WM_CREATE) params.push_back(reinterpret_cast<CREATESTRUCT *>(l)->lpCreateParams);
      if (m != row.refusing) return false;
      *answer = row.answer;
      return true;
    };
    HWND h = CreateWindowExA(0, kClassName, "t", WS_POPUP, 0, 0, 5, 5, 0, 0, nullptr, &param);
    made_.push_back(h);
    EXPECT_EQ(h != 0, row.made);
    EXPECT_EQ(params.front(), &param);
    reaction() = nullptr;
  }
}

// Destroying a window destroys the windows it owns first, then tells it
// WM_DESTROY, destroys its children, and ends with its WM_NCDESTROY.
TEST_F(WindowTableTest, DestructionOrder) {
  HWND top = Make(WS_POPUP);
  HWND owned = Make(WS_POPUP, top);
  HWND child = Make(WS_CHILD, top);
  HWND grandchild = Make(WS_CHILD, child);
  log().Clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen &s : log().All())
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.hwnd, s.message);
  const std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {top, WM_DESTROY},   {child, WM_DESTROY},
      {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND h : {top, owned, child, grandchild}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTableTest, OnlyTheOwningThreadDestroysAWindow) {
  HWND mine = Make();
  bool destroyed = true;
  std::thread([&] { destroyed = DestroyWindow(mine); }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(IsWindow(mine));
  EXPECT_EQ(GetWindowThreadProcessId(mine, nullptr), OsThreadId());
}

// Threads that make and destroy windows, and threads that end with windows
// still standing, leave the layer's counts as they were (the fixture checks
// them after the test).
TEST_F(WindowTableTest, WindowsOfManyThreadsLeaveNothingBehind) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t] {
      std::vector<HWND> mine;
      for (int i = 0; i < 20; ++i) {
        HWND top = CreateWindowExA(0, kClassName, "t", WS_POPUP, i, i, 5, 5, 0, 0, nullptr, nullptr);
        HWND child = CreateWindowExA(0, kClassName, "c", WS_CHILD, 0, 0, 1, 1, top, 0, nullptr, nullptr);
        EXPECT_NE(top, 0u);
        EXPECT_NE(child, 0u);
        SetPropA(top, "p", i);
        SetTimer(top, 1, 1000, nullptr);
        PostMessage(top, WM_USER, 0, 0);
        mine.push_back(top);
      }
      // Half the threads clean up, the others leave it to their end.
      if (t % 2 == 0) {
        for (HWND h : mine) EXPECT_TRUE(DestroyWindow(h));
      }
    });
  }
  for (std::thread &th : threads) th.join();
}
}  // namespace
}  // namespace window_test
