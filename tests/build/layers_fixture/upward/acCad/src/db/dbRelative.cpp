// A stored class including the user interface by a path from here.
#include "../../../uiS/gui/Dialog.h"
