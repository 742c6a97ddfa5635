// The lower layer reaching up: the include the check names.
#include "mesh/Low.h"
#include "model/High.h"
