// A header of the lower layer, including a public header of the upper one as layers.md lists.
#pragma once
#include "../Base.h"
#include "fea/Shaped.h"
