// The source of the public header fea/Meshed.h; a layer includes its own and the top's headers.
#include "fea/Meshed.h"
#include <Base.h>
#include "Base.h"
