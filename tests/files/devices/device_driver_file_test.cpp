// Drivers are read from resource files beside the engine: each failure on
// the way is refused with 37 and its own warning, and the file is closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "files/devices/device_internal.h"
#include "fixtures/rsrc_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/devices.h"
#include "zr/files.h"
#include "zr/resources.h"

namespace {

// The engine's folder is this test program's folder.
std::string EngineFolder() {
  Path folder = nullptr;
  char text[1024] = "";
  if (FEngineDirPath(&folder) == kErrNone) FPathToCText(folder, text, sizeof text);
  // Runs on failure too; the text then is still the empty string it started as, which the test
  // takes as having no folder.
  FDestroyPath(&folder);
  return text;
}

TEST(DeviceDriverFileTest, EachFailureIsRefusedWithItsWarning) {
  EnsureManagerCore();
  ASSERT_EQ(RMgrInit(), kErrNone);
  // Drops a loader that another test may have installed, so that DevLoadDriver goes to the
  // resource files.
  DevSetDriverLoader(nullptr, nullptr);
  const std::string folder = EngineFolder();
  // With an empty folder the files below would be written to the root directory.
  ASSERT_FALSE(folder.empty());
  const std::string prefix = "zrdrv" + std::to_string(getpid());
  struct Case {
    const char *suffix;
    RsrcBuilder file;  // not written when it has no file type
    const char *warning;
  };
  const Bytes garbage(64, 0xCC);
  Case cases[] = {
      {"missing", RsrcBuilder(), "ROpenFile failed in LoadDRVR"},
      {"plain", RsrcBuilder().FileType("ZRRS").Add("ZRSB", 1, garbage, "x"), "file type mismatch in LoadDRVR"},
      {"empty", RsrcBuilder().FileType("ZRSB").Add("ZRSB", 1, garbage, "other"), "resource not found in LoadDRVR"},
      {"bad", RsrcBuilder().FileType("ZRSB"), "PrepExternalCode error in LoadDRVR"},
  };
  for (Case &c : cases) {
    const std::string name = prefix + c.suffix;
    // The resource is found by the driver's name, which contains the process id and is known from
    // here on. The row named empty has the same resource type under another name and so fails one
    // step earlier.
    if (std::string(c.suffix) == "bad") c.file.Add("ZRSB", 1, garbage, name);
    const std::string file = folder + "/" + name;
    if (std::string(c.suffix) != "missing") {
      const Bytes bytes = c.file.Build();
      // The temporary stream is closed at the end of this statement, so the bytes are on file
      // before the driver is loaded.
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    uInt8 pascal[256];
    pascal[0] = uInt8(name.size());
    name.copy(reinterpret_cast<char *>(pascal + 1), name.size());
    // Starts as a non-null dummy, so the null checked below proves that the failed load cleared
    // it.
    ExtCodeHeader *driver = reinterpret_cast<ExtCodeHeader *>(1);
    MgErr err = kErrNone;
    const std::string output = CaptureDebugOutput([&] { err = DevLoadDriver(pascal, &driver); });
    unlink(file.c_str());
    EXPECT_EQ(err, kDevErrDriver) << c.suffix;
    EXPECT_EQ(driver, nullptr) << c.suffix;
    EXPECT_NE(output.find(c.warning), std::string::npos) << c.suffix << ": " << output;
  }
  RMgrExit();
}

}  // namespace
