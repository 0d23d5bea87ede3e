// dpf.h - the package manager's private record.

#pragma once

#include "../tessarix.h"

struct scInternalStuffDPF {
  char accessMode = 0;
};
