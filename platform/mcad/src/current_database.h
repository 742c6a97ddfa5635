// The drawing the part modeller's calls work on: the current document's, null with none open.
#pragma once

#include "arx/acdocman.h"

inline AcDbDatabase* currentDatabase() {
  AcApDocument* doc = acDocManagerPtr()->curDocument();
  return doc ? doc->database() : nullptr;
}
