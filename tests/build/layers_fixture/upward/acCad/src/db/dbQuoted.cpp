// A stored class including the user interface in quotes, beside its own header.
#include "dbAngle.h"
#include "gui/Dialog.h"
