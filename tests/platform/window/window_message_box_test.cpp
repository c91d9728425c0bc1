// Message boxes: answered by keys, mnemonics and clicks through a test
// answerer on a headless desktop, their owners disabled while they are up,
// their picture in "ZrTest", and the answer on standard error when there
// is no screen and no answerer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/system_look.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/text_picture.h"

namespace window_message_box_test {
using namespace platform;
using desktop_kit::TestDesktop;

// What the answerer saw and does: a test sets `act`, which may give input
// to the box and answers its id (0: let the box's loop go on).
struct Seen {
  HWND box, owner;
  std::string caption, text;
  UINT type;
  bool ownerEnabled, ownerOwnerEnabled, active;
  uint16_t atom;
  intptr_t exStyle;
};
std::vector<Seen> gSeen;
std::function<int(HWND box)> gAct;

int Answer(const MessageBoxShown &shown) {
  const HWND ownerOwner = shown.owner ? GetParent(shown.owner) : 0;
  gSeen.push_back(Seen{shown.box, shown.owner, shown.caption, shown.text, shown.type,
                       shown.owner && IsWindowEnabled(shown.owner), ownerOwner && IsWindowEnabled(ownerOwner),
                       GetActiveWindow() == shown.box, GetClassWord(shown.box, GCW_ATOM),
                       GetWindowLongA(shown.box, GWL_EXSTYLE)});
  return gAct ? gAct(shown.box) : 0;
}

// Face, frame and text colours of their own; the message font is "ZrTest"
// (a 10-pixel cell with capitals on its rows 1 to 7; it has no "O" or "K",
// whose places stay blank).
SystemLook BoxLook() {
  SystemLook look = SystemLookGet();
  look.colors[kSysColorButtonFace] = 0xC0C0C0;
  look.colors[kSysColorWindowFrame] = 0x404040;
  look.colors[kSysColorButtonText] = 0x101010;
  look.messageFace = "ZrTest";
  look.messageFontHeight = 10;
  return look;
}

class MessageBoxTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    gSeen.clear();
    gAct = nullptr;
    SystemLookSetFixture(&look_);
    SetMessageBoxAnswerer(Answer);
  }
  void TearDown() override {
    SetMessageBoxAnswerer(nullptr);
    SystemLookSetFixture(nullptr);
    gAct = nullptr;
    WindowTest::TearDown();
  }
  const SystemLook look_ = BoxLook();
};

// Keys the box's loop reads: each row presses its keys (with their
// releases), then lets the loop go on.
TEST_F(MessageBoxTest, KeysChooseTheFocusedButtonEscapeAndMnemonics) {
  TestDesktop desktop(300, 200);
  struct Press {
    UINT key;
    uint32_t scan;
  };
  constexpr Press kReturn{VK_RETURN, 0x1C}, kEscape{VK_ESCAPE, 0x01}, kTab{VK_TAB, 0x0F}, kShift{VK_SHIFT, 0x2A};
  constexpr Press kY{'Y', 0x15}, kN{'N', 0x31}, kR{'R', 0x13};
  const struct {
    const char *what;
    UINT type;
    std::vector<Press> keys;
    int answer;
  } rows[] = {
      {"Return: the default button", MB_YESNO, {kReturn}, IDYES},
      {"Return: the second as default", MB_YESNO | MB_DEFBUTTON2, {kReturn}, IDNO},
      {"a default past the last button is the last", MB_OKCANCEL | MB_DEFBUTTON3, {kReturn}, IDCANCEL},
      {"Tab moves the focus on", MB_YESNOCANCEL, {kTab, kTab, kReturn}, IDCANCEL},
      {"Tab wraps", MB_YESNOCANCEL | MB_DEFBUTTON3, {kTab, kReturn}, IDYES},
      {"Escape: Cancel", MB_YESNOCANCEL, {kEscape}, IDCANCEL},
      {"Escape: OK when alone", MB_OK, {kEscape}, IDOK},
      {"Escape without Cancel does nothing", MB_YESNO, {kEscape, kN}, IDNO},
      {"a mnemonic", MB_YESNO | MB_DEFBUTTON2, {kY}, IDYES},
      {"a mnemonic of another set does nothing", MB_YESNO, {kR, kN}, IDNO},
      {"Retry by its mnemonic", MB_ABORTRETRYIGNORE, {kR}, IDRETRY},
  };
  for (const auto &row : rows) {
    gAct = [&](HWND) {
      for (const Press &p : row.keys) {
        desktop.Key(p.key, p.scan, true);
        desktop.Key(p.key, p.scan, false);
      }
      return 0;
    };
    EXPECT_EQ(MessageBoxA(0, "AB", "Title", row.type), row.answer) << row.what;
  }
  // Shift+Tab goes back from the first to the last.
  gAct = [&](HWND) {
    desktop.Key(kShift.key, kShift.scan, true);
    desktop.Key(kTab.key, kTab.scan, true);
    desktop.Key(kTab.key, kTab.scan, false);
    desktop.Key(kShift.key, kShift.scan, false);
    desktop.Key(kReturn.key, kReturn.scan, true);
    desktop.Key(kReturn.key, kReturn.scan, false);
    return 0;
  };
  EXPECT_EQ(MessageBoxA(0, "AB", "Title", MB_RETRYCANCEL), IDCANCEL);
  desktop.PumpUntilIdle();  // the last releases, which came after the answer
}

// The owner and its owner are disabled while the box is up and enabled
// again after; a window that was disabled before stays so.
TEST_F(MessageBoxTest, TheBoxIsModalOverItsOwnerChain) {
  TestDesktop desktop(300, 200);
  const HWND top = Make(WS_POPUP, RECT{0, 0, 50, 50});
  const HWND owner = Make(WS_POPUP, RECT{10, 10, 60, 60}, top);
  gAct = [](HWND) { return IDOK; };
  EXPECT_EQ(MessageBoxA(owner, "AB", "Title", MB_OK | MB_TOPMOST | MB_SETFOREGROUND), IDOK);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].owner, owner);
  EXPECT_FALSE(gSeen[0].ownerEnabled);
  EXPECT_FALSE(gSeen[0].ownerOwnerEnabled);
  EXPECT_TRUE(gSeen[0].active);
  EXPECT_EQ(gSeen[0].atom, kDialogClassAtom);
  EXPECT_NE(gSeen[0].exStyle & WS_EX_TOPMOST, 0);
  EXPECT_FALSE(IsWindow(gSeen[0].box)) << "the box is gone after";
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(top));

  EnableWindow(top, false);
  EXPECT_EQ(MessageBoxA(owner, "AB", "Title", MB_OK), IDOK);
  EXPECT_FALSE(IsWindowEnabled(top));
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].exStyle & WS_EX_TOPMOST, 0) << "not asked to stay on top";
}

// u = 10: the icon (20 square) at (10, 10), "AB" at (40, 10); one button,
// 5u = 50 wide and u + 6 = 16 high, centred 10 below the icon: (10, 40);
// the client 10 wider than the button row and 10 below it: 70 x 66.
TEST_F(MessageBoxTest, TheBoxIsDrawnWithItsIconTextAndButtons) {
  TestDesktop desktop(300, 200);
  std::optional<desktop_kit::Capture> client;
  RECT clientRect{};
  gAct = [&](HWND box) {
    desktop.PumpUntilIdle();
    client = desktop.Window(box, true);
    GetClientRect(box, &clientRect);
    return IDOK;
  };
  EXPECT_EQ(MessageBoxA(0, "AB", "Title", MB_OK | MB_ICONEXCLAMATION), IDOK);
  ASSERT_TRUE(client);
  EXPECT_EQ(clientRect.right, 70);
  EXPECT_EQ(clientRect.bottom, 66);
  ASSERT_EQ(client->width, 70);
  ASSERT_EQ(client->height, 66);
  const text_picture::Legend ink{{'.', 0x000000}, {'Y', 0xFFFF00}, {'f', 0xC0C0C0}, {'x', 0x101010}, {'o', 0x404040}};
  // The icon: yellow in a black frame, the bar of the "!" on rows 4 to 11
  // and its dot on rows 14 and 15, in the two middle columns; the text to
  // its right.
  EXPECT_TRUE(text_picture::MatchesPicture("icon and text", client->pixels.data() + 10 * 70 + 10, 42, 20, 70, ink, R"(
      ....................ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffxfffxxxxff
      .YYYYYYYYYYYYYYYYYY.fffffffffffxfxffxfffxf
      .YYYYYYYYYYYYYYYYYY.ffffffffffxfffxfxfffxf
      .YYYYYYYY..YYYYYYYY.ffffffffffxfffxfxxxxff
      .YYYYYYYY..YYYYYYYY.ffffffffffxxxxxfxfffxf
      .YYYYYYYY..YYYYYYYY.ffffffffffxfffxfxfffxf
      .YYYYYYYY..YYYYYYYY.ffffffffffxfffxfxxxxff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYY..YYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffffffffffff
      .YYYYYYYYYYYYYYYYYY.ffffffffffffffffffffff
      ....................ffffffffffffffffffffff
  )"));
  // The OK button, focused: a double frame on the face.
  EXPECT_TRUE(text_picture::MatchesPicture("button", client->pixels.data() + 40 * 70 + 10, 50, 16, 70, ink, R"(
      oooooooooooooooooooooooooooooooooooooooooooooooooo
      oooooooooooooooooooooooooooooooooooooooooooooooooo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      ooffffffffffffffffffffffffffffffffffffffffffffffoo
      oooooooooooooooooooooooooooooooooooooooooooooooooo
      oooooooooooooooooooooooooooooooooooooooooooooooooo
  )"));
}

// The stop icon: red with a white cross on the diagonals of its middle
// half (columns 5 to 14); the information icon: blue with a white "i",
// its dot on rows 4 and 5 and its bar on rows 8 to 15.
TEST_F(MessageBoxTest, StopAndInformationIcons) {
  TestDesktop desktop(300, 200);
  const text_picture::Legend ink{{'.', 0x000000}, {'R', 0xFF0000}, {'B', 0x0000FF}, {'w', 0xFFFFFF}};
  const struct {
    UINT type;
    const char *picture;
  } rows[] = {
      {MB_ICONSTOP, R"(
          ....................
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRwRRRRRRRRwRRRR.
          .RRRRRwRRRRRRwRRRRR.
          .RRRRRRwRRRRwRRRRRR.
          .RRRRRRRwRRwRRRRRRR.
          .RRRRRRRRwwRRRRRRRR.
          .RRRRRRRRwwRRRRRRRR.
          .RRRRRRRwRRwRRRRRRR.
          .RRRRRRwRRRRwRRRRRR.
          .RRRRRwRRRRRRwRRRRR.
          .RRRRwRRRRRRRRwRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          .RRRRRRRRRRRRRRRRRR.
          ....................
      )"},
      {MB_ICONINFORMATION, R"(
          ....................
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBwwBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          .BBBBBBBBBBBBBBBBBB.
          ....................
      )"},
  };
  for (const auto &row : rows) {
    std::optional<desktop_kit::Capture> client;
    gAct = [&](HWND box) {
      desktop.PumpUntilIdle();
      client = desktop.Window(box, true);
      return IDOK;
    };
    EXPECT_EQ(MessageBoxA(0, "AB", "Title", MB_OK | row.type), IDOK);
    ASSERT_TRUE(client);
    EXPECT_TRUE(text_picture::MatchesPicture("icon", client->pixels.data() + 10 * client->width + 10, 20, 20,
                                             client->width, ink, row.picture))
        << std::hex << row.type;
  }
}

// A click answers the button it went down and up on: the second of two
// 50-wide buttons 5 apart, centred in a client of 2 x 50 + 5 + 20 = 125.
TEST_F(MessageBoxTest, AClickOnAButtonChoosesIt) {
  TestDesktop desktop(300, 200);
  gAct = [&](HWND box) {
    POINT at{10 + 55 + 25, 10 + 10 + 10 + 8};  // the middle of the second button
    ClientToScreen(box, &at);
    desktop.MovePointer(at.x, at.y);
    desktop.Button(InputEvent::kLeft, true);
    desktop.Button(InputEvent::kLeft, false);
    return 0;
  };
  EXPECT_EQ(MessageBoxA(0, "AB", "Title", MB_YESNO), IDNO);
}

// Text longer than 30u = 300 pixels breaks after whole words; a line end
// breaks too. Each "AB" is 12 wide, with the space before it 16: 19 fit a
// line (19 x 16 - 4 = 300), a 20th does not. Without an icon the text
// starts at (10, 10); the client is 10 + lines x 10 + 10 + 16 + 10 high.
TEST_F(MessageBoxTest, LongTextWrapsAtWordsAndLineEnds) {
  TestDesktop desktop(800, 600);
  std::string words;
  for (int i = 0; i < 20; ++i) words += i ? " AB" : "AB";
  const struct {
    std::string text;
    int width, height;
  } rows[] = {
      {"AB", 70, 56},  // as wide as the button row and its margins
      {words, 10 + 300 + 10, 66},
      {"AB\nA\r\nB", 70, 76},
  };
  for (const auto &row : rows) {
    RECT client{};
    gAct = [&](HWND box) {
      GetClientRect(box, &client);
      return IDOK;
    };
    EXPECT_EQ(MessageBoxA(0, row.text.c_str(), "Title", MB_OK), IDOK);
    EXPECT_EQ(client.right, row.width) << row.text;
    EXPECT_EQ(client.bottom, row.height) << row.text;
  }
}

// Nothing to show it on and nobody to answer: the caption and text go to
// standard error and the default button answers.
TEST(MessageBoxHeadlessTest, WithoutAScreenTheDefaultButtonAnswers) {
  const struct {
    UINT type;
    int answer;
  } rows[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONSTOP, IDYES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_TOPMOST, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const auto &row : rows) {
    testing::internal::CaptureStderr();
    const int answer = MessageBoxA(0, "Disk full", "Zorrel", row.type);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zorrel: Disk full\n") << std::hex << row.type;
    EXPECT_EQ(answer, row.answer) << std::hex << row.type;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(0, "Disk full", "Zorrel", 0x6), 0) << "no such button set";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace window_message_box_test
