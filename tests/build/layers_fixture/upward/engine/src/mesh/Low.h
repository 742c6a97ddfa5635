// A header of the lower layer, including a public header of the upper one as layers.md lists.
#pragma once
#include "Top.h"
#include "fea/Modelled.h"
