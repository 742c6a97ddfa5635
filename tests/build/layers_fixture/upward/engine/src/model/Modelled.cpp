// The source of the public header fea/Modelled.h, which puts that header in this layer.
#include "fea/Modelled.h"
