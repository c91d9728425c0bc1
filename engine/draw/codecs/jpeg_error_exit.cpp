/*
 * A fatal libjpeg error is first logged through output_message, then control jumps to the caller's
 * setjmp branch.
 */
#include "draw/codecs/jpeg_error_exit.h"

#include "zr/debug.h"

namespace jpeg_codec {
namespace {

void WriteMessageToLog(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  DPrintf("%s", text);
}

[[noreturn]] void LeaveToCaller(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->leap, 1);
}

}  // namespace

jpeg_error_mgr *InstallErrorExit(ErrorExit *exit) {
  jpeg_error_mgr *manager = jpeg_std_error(&exit->manager);
  // Replacements go in after jpeg_std_error, which sets all the handlers and would overwrite them.
  manager->output_message = WriteMessageToLog;
  manager->error_exit = LeaveToCaller;
  return manager;
}

}  // namespace jpeg_codec
