// Windows of outside code for the window-order tests: a thread of its own
// makes them and serves their messages, as an ActiveX control's or a
// library's thread would. The test asks for windows through a sent
// message, so that while the thread makes one, what it sends the test's
// thread is still served.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "platform/window/window.h"

namespace outside_windows {
using platform::HWND;

class OutsideThread {
 public:
  OutsideThread() {
    platform::WNDCLASSEXA wc{0, Proc, 0, nullptr, 0, 0, 0, kClass};
    registered_ = platform::RegisterClassExA(&wc) != 0;
    std::promise<HWND> ready;
    std::future<HWND> helper = ready.get_future();
    thread_ = std::thread([&ready] {
      ready.set_value(
          platform::CreateWindowExA(0, kClass, "helper", platform::WS_POPUP, 0, 0, 1, 1, 0, 0, nullptr, nullptr));
      platform::MSG msg;
      while (platform::GetMessage(&msg, 0, 0, 0) > 0) platform::DispatchMessage(&msg);
    });
    helper_ = helper.get();
  }
  ~OutsideThread() {
    (void)platform::PostMessage(helper_, kQuit, 0, 0);
    thread_.join();
    EXPECT_TRUE(platform::UnregisterClassA(kClass, nullptr));
  }
  OutsideThread(const OutsideThread &) = delete;
  OutsideThread &operator=(const OutsideThread &) = delete;

  // A hidden pop-up of the thread at the screen rect, owned by owner.
  HWND Make(platform::RECT r, uint32_t exStyle = 0, HWND owner = 0, platform::ATOM atom = 0) {
    EXPECT_TRUE(registered_ && helper_);
    const std::function<HWND()> make = [&] {
      return platform::CreateWindowExA(exStyle, atom ? platform::MAKEINTATOM(atom) : kClass, "outside",
                                       platform::WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, 0,
                                       nullptr, nullptr);
    };
    const HWND made = HWND(platform::SendMessage(helper_, kRun, 0, reinterpret_cast<platform::LPARAM>(&make)));
    EXPECT_NE(made, 0u);
    return made;
  }

 private:
  static constexpr const char *kClass = "ZROutsideWindow";
  static constexpr platform::UINT kRun = platform::WM_USER + 50;
  static constexpr platform::UINT kQuit = platform::WM_USER + 51;

  static platform::LRESULT Proc(HWND w, platform::UINT m, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (m == kRun) return platform::LRESULT((*reinterpret_cast<const std::function<HWND()> *>(lParam))());
    if (m == kQuit) {
      platform::PostQuitMessage(0);
      return 0;
    }
    return platform::DefWindowProcA(w, m, wParam, lParam);
  }

  bool registered_ = false;
  HWND helper_ = 0;
  std::thread thread_;
};
}  // namespace outside_windows
