// An object's handle as the store dumps print it: "null" for a null id.
#pragma once

#include <string>

#include "arx/dbid.h"

inline std::string handleOf(AcDbObjectId id) { return id.isNull() ? std::string("null") : id.handle().text(); }
