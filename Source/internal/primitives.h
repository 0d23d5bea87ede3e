// primitives.h - the primitives interface's private record (it keeps no state).

#pragma once

struct scInternalPrimitives {};
