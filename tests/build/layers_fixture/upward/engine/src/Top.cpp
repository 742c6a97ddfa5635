// A file at the top of src/ reaching up into mesh/.
#include "Top.h"
#include "mesh/Low.h"
