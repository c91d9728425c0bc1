// The logged-on user's name.
#include <string>

#include "platform/files/file_names.h"
#include "platform/system/user.h"
#include "zr/strings.h"
#include "zr/support.h"

void GetUserNamePStr(PStr name) {
  name[0] = 0;
  // The name crosses from the system's UTF-8 like a file name does.
  std::string engineText;
  if (!platform::FileNameFromSystem(platform::UserLoginName(), &engineText)) return;
  BytesToPStr(engineText.data(), engineText.size(), name);
}
