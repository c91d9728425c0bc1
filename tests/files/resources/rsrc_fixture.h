// Resource-file tests: a scratch folder, the resource manager started, and
// every refnum a test opened closed after it.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "tests/files/file_manager/file_fixture.h"
#include "zr/memory.h"
#include "zr/resources.h"

// Turns four-character codes, handles and Pascal strings into plain C++ values, and gives tests a
// fixture for opening and closing resource files. Open goes through OpenFile, which lists each
// refnum it gets; Close takes a refnum off that list before closing it, so TearDown closes just
// what is left. A refnum got by calling the resource manager directly is not listed and must be
// closed by the test.
inline uInt32 Code(const char *text) {
  uInt32 code;
  std::memcpy(&code, text, 4);
  return code;
}

inline std::string CodeText(uInt32 code) { return std::string(reinterpret_cast<const char *>(&code), 4); }

inline Bytes HandleBytes(UHandle h) { return h ? Bytes(*h, *h + AZGetHandleSize(h)) : Bytes(); }

inline std::string PText(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// The buffer holds one length byte and 255 characters, so text must not be longer than 255; "abc"
// gives 3, the three letters, then zeros.
inline std::vector<uInt8> PStrOf(const std::string &text) {
  std::vector<uInt8> p(256, 0);
  p[0] = uInt8(text.size());
  std::memcpy(p.data() + 1, text.data(), text.size());
  return p;
}

class RsrcTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    ASSERT_EQ(RMgrInit(), 0);
  }
  void TearDown() override {
    for (ResRefnum r : opened_) (void)RCloseFile(r);
    FileTest::TearDown();
  }
  void WriteBytes(const std::string &name, const Bytes &bytes) {
    std::ofstream(Native(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  }
  Bytes ReadBytes(const std::string &name) { return ReadFileBytes(Native(name)); }
  // Opens the file; the error of the open, the refnum in *refnum.
  MgErr OpenFile(const std::string &name, int32 mode, ResRefnum *refnum) {
    *refnum = -1;
    const MgErr err = ROpenFile(P(name), mode, refnum, nullptr, nullptr);
    // A failed open is not listed, or TearDown would close a refnum that belongs to no file.
    if (err == 0) opened_.push_back(*refnum);
    return err;
  }
  ResRefnum Open(const std::string &name, int32 mode) {
    ResRefnum r = 0;
    EXPECT_EQ(OpenFile(name, mode, &r), 0) << name;
    return r;
  }
  MgErr Close(ResRefnum r) {
    for (auto it = opened_.begin(); it != opened_.end(); ++it) {
      if (*it == r) {
        // The erase invalidates it, so the loop must end here.
        opened_.erase(it);
        break;
      }
    }
    return RCloseFile(r);
  }
  Bytes Get(ResRefnum r, const char *type, int32 id) {
    UHandle h = nullptr;
    EXPECT_EQ(RGet(r, Code(type), id, &h), 0) << type << " " << id;
    return HandleBytes(h);
  }

  std::vector<ResRefnum> opened_;
};
