// The upper layer including the lower ones in quotes, in angle brackets and by paths from here, a
// public header of a lower layer and its own, and headers of no layer.
#include <map>

#include <mesh/Mesh.h>
#include "../mesh/Mesh.h"
#include "amg/Strings.h"
#include "fea/Meshed.h"
#include "fea/Shaped.h"
#include "mesh/../mesh/Mesh.h"
#include "mesh/Mesh.h"
