// The console commands: each prints its texts on standard output and returns the exit
// code, 0 when it did what was asked.
#pragma once

#include "svc_texts.h"

int RunCommand(qsvc::Command command, int argc, char** argv);
