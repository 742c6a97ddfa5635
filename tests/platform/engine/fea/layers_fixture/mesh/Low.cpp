// The lower layer reaching up: the includes the check names, a private header of a higher layer
// and a public header of one that layers.md does not list.
#include "mesh/Low.h"
#include "fea/Modelled.h"
#include "model/High.h"
