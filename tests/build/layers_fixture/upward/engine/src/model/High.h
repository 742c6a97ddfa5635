// The upper layer including the lower ones, as it may.
#pragma once
#include "../Top.h"
#include "fea/Public.h"
#include "mesh/Low.h"
