// Files where every write fails, for tests of write errors: a link to
// /dev/full (a full disk) and a link to the write end of a pipe whose
// reader has gone. SIGPIPE is ignored, so the pipe's writes fail with
// EPIPE instead of ending the test.
#pragma once

#include <string>

// Makes both links; the pipe's write end (the caller closes it once the
// test is done), -1 when something could not be made.
int LinkFailingOutputs(const std::string &fullLink, const std::string &closedLink);
