// A test suite whose tests share one Xvfb server: started before the
// suite's first test and stopped after its last. A server that could not
// start leaves its reason in error_, which each test asserts empty.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"

template <typename Base = ::testing::Test>
class XvfbSuite : public Base {
 public:
  static void SetUpTestSuite() { StartServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    error_.clear();
  }

 protected:
  // Starts the suite's server with the extra arguments; a suite that needs
  // some calls it from its own SetUpTestSuite.
  static void StartServer(const std::vector<std::string> &extraArgs = {}) {
    server_ = new XvfbServer;
    if (!server_->Start(extraArgs)) error_ = server_->Error();
  }

  static inline XvfbServer *server_ = nullptr;
  static inline std::string error_;
};
