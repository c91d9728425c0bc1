// What the shell's VI services need up: the linker and the type manager,
// the images and the occurrences (a VI's data space holds a done
// occurrence).
#pragma once

#include <gtest/gtest.h>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/vi_record_services.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/occurrences.h"

class VIShellTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_EQ(records_.Start(), kErrNone);
    ASSERT_EQ(IInitImages(4), kErrNone);
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void TearDown() override {
    DisposeAllVIs();
    IShutdownImages();
    CloseEngineResources();  // a test may have opened them
    records_.End();
    RsrcTest::TearDown();
  }

 private:
  VIRecordServices records_;
};
