// The lower layer reaching up: a private header of a higher layer in quotes, in angle brackets and
// by a path from here, and a public header of one that layers.md does not list.
#include "mesh/Low.h"

#include <vector>

#include <model/High.h>
#include "../model/High.h"
#include "fea/Modelled.h"
#include "fea/Public.h"
#include "model/High.h"
