// commands.h - the commands of the dpf tool. Each takes its parsed arguments (the words
// after the command name) and returns the exit status.

#pragma once

#include "tool.h"

namespace dpf {

int RunList(const Arguments& arguments);
int RunInfo(const Arguments& arguments);
int RunCreate(const Arguments& arguments);
int RunAdd(const Arguments& arguments);
int RunExtract(const Arguments& arguments);
int RunRemove(const Arguments& arguments);
int RunCompact(const Arguments& arguments);
int RunProtect(const Arguments& arguments);
int RunUnprotect(const Arguments& arguments);
int RunVerify(const Arguments& arguments);
int RunConvert(const Arguments& arguments);
int RunAddImage(const Arguments& arguments);
int RunExportImage(const Arguments& arguments);

}  // namespace dpf
