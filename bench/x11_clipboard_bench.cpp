// The clipboard shared with another X client, in one run against an Xvfb
// of its own: a mebibyte of text copied by the engine and read by the
// other client, then copied by the client, taken by the engine and read
// back (both in INCR pieces), against two plain clients of the server
// exchanging the same UTF-8 text the same way, which is the same job done
// without the engine (goal: within 3 times). Also shown beside the same
// bytes sent there and back over a socket pair in pieces of the same size:
// one kernel hop with no relay through the server, no round trip per piece
// and no conversion, the floor of any exchange.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/x11_clipboard_client.h"
// clang-format off
#include "bench/ratio_main.h"
#include "platform/clipboard/clipboard.h"
#include "platform/memory/pool.h"
#include "platform/window/desktop.h"
#include "platform/window/window.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_server.h"
// clang-format on

namespace {
constexpr size_t kTextBytes = size_t(1) << 20;
constexpr size_t kPiece = size_t(256) << 10;

XvfbServer gServer;

std::string Text() {
  std::string text(kTextBytes, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  return text;
}

void Pump() {
  platform::MSG msg;
  while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
}

// The engine's copy: the wide text put on in a block of its own, as a
// window of the engine puts it.
bool EngineCopies(const std::u16string &wide) {
  const platform::HGLOBAL block = platform::GlobalCopyOf(wide.data(), wide.size() * sizeof(char16_t));
  if (!block) return false;
  if (!platform::OpenClipboard(0)) return false;
  const bool put = platform::EmptyClipboard() && platform::SetClipboardData(platform::CF_UNICODETEXT, block) == block;
  return platform::CloseClipboard() && put;
}

// The engine reads the text back: the units of the client's text and a
// NUL unit.
bool EngineReads(size_t units) {
  if (!platform::OpenClipboard(0)) return false;
  const platform::HANDLE block = platform::GetClipboardData(platform::CF_UNICODETEXT);
  const bool read = block && platform::GlobalSize(block) == (units + 1) * sizeof(char16_t);
  return platform::CloseClipboard() && read;
}

void EngineAndClient(benchmark::State &state) {
  EnvOverrides env;
  env.Set("ZR_DISPLAY", std::string("x11"));
  env.Set("DISPLAY", gServer.DisplayName());
  const platform::MonitorConfig monitor{{0, 0, 64, 48}, {0, 0, 64, 48}, 32, 96};
  std::string error;
  if (!platform::SetMonitors(&monitor, 1) || !platform::OpenDesktop(&error)) {
    state.SkipWithError(("no desktop: " + error).c_str());
    return;
  }
  ::Display *x = XOpenDisplay(gServer.DisplayName().c_str());
  {
    x11_clipboard_test::ClipboardClient client(x, Pump, true);
    const std::string text = Text();
    std::u16string wide(text.begin(), text.end());
    wide.push_back(u'\0');
    // The client reads into the same string each time, as the socket
    // pair's reader does.
    std::string data, type;
    for (auto _ : state) {
      if (!EngineCopies(wide) || !client.ServeUntil([&client] { return !client.Owns(); }) ||
          !client.Read("UTF8_STRING", &data, &type) || data.size() != text.size()) {
        state.SkipWithError("the client did not read the engine's text");
        break;
      }
      const uint32_t before = platform::GetClipboardSequenceNumber();
      client.Own("UTF8_STRING", text, kPiece);
      if (!client.ServeUntil([before] { return platform::GetClipboardSequenceNumber() != before; }) ||
          !EngineReads(text.size())) {
        state.SkipWithError("the engine did not take the client's text");
        break;
      }
    }
  }
  XCloseDisplay(x);
  platform::CloseDesktop();
  platform::SetMonitors(nullptr, 0);
}

// The floor of the same exchange without the engine: two plain clients of
// the same server, each owning the UTF-8 text in turn (in pieces of the
// same size) while the other reads it.
void TwoClients(benchmark::State &state) {
  ::Display *const x[2] = {XOpenDisplay(gServer.DisplayName().c_str()), XOpenDisplay(gServer.DisplayName().c_str())};
  if (!x[0] || !x[1]) {
    state.SkipWithError("no connection");
  } else {
    // A reader's waits let the owner answer (not again from inside its
    // answering).
    x11_clipboard_test::ClipboardClient *owner = nullptr;
    bool serving = false;
    const auto serveOwner = [&owner, &serving] {
      if (!owner || serving) return;
      serving = true;
      owner->ServeUntil([] { return true; });
      serving = false;
    };
    x11_clipboard_test::ClipboardClient one(x[0], serveOwner, true), two(x[1], serveOwner, true);
    const std::string text = Text();
    std::string data, type;
    for (auto _ : state) {
      for (x11_clipboard_test::ClipboardClient *reader : {&two, &one}) {
        owner = reader == &two ? &one : &two;
        owner->Own("UTF8_STRING", text, kPiece);
        if (!reader->Read("UTF8_STRING", &data, &type) || data.size() != text.size()) {
          state.SkipWithError("a client did not read the other's text");
          break;
        }
      }
    }
  }
  for (::Display *connection : x)
    if (connection) XCloseDisplay(connection);
}

// The same bytes there and back through a socket pair, a piece at a time,
// each read before the next is sent.
void SocketPair(benchmark::State &state) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const std::string text = Text();
  std::string received(text.size(), '\0');
  for (auto _ : state) {
    for (int direction = 0; direction < 2; ++direction) {
      const int from = ends[direction], to = ends[1 - direction];
      for (size_t done = 0; done < text.size();) {
        // Without waiting: a piece larger than the socket's buffer goes
        // in part, and the rest after the reader took it.
        const ssize_t sent = send(from, text.data() + done, std::min(kPiece, text.size() - done), MSG_DONTWAIT);
        if (sent <= 0) break;
        for (ssize_t got = 0; got < sent;) {
          const ssize_t n = read(to, received.data() + done + size_t(got), size_t(sent - got));
          if (n <= 0) break;
          got += n;
        }
        done += size_t(sent);
      }
    }
    benchmark::DoNotOptimize(received.data());
  }
  close(ends[0]);
  close(ends[1]);
}

BENCHMARK(EngineAndClient)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoClients)->Unit(benchmark::kMillisecond);
BENCHMARK(SocketPair)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                // The pool under global memory, set as the engine sets it.
                                platform::PoolStart();
                                if (gServer.Start()) return true;
                                std::fprintf(stderr, "x11_clipboard_bench: %s\n", gServer.Error().c_str());
                                return false;
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "a mebibyte of clipboard text to another X client and back / "
                                    "two plain X clients exchanging it without the engine ratio",
                                    "EngineAndClient", "TwoClients", 3.0);
                                reporter.PrintRatio("the same / the same bytes over a socket pair ratio",
                                                    "EngineAndClient", "SocketPair", 0);
                              },
                          .tearDown =
                              [] {
                                gServer.Stop();
                                platform::PoolStop();
                              }});
}
