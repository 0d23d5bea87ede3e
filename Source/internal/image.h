// image.h - the image interface's private record (it keeps no state).

#pragma once

struct scInternalImage {};
