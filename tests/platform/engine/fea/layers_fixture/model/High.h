// The upper layer including the lower one, as it may.
#pragma once
#include "fea/Public.h"
#include "mesh/Low.h"
