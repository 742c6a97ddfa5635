// A stored class including its own folder's headers, by every kind of path, and headers of no
// layer: the interface between the halves, the system's.
#include "dbRecord.h"

#include <string>

#include <db/dbRecord.h>
#include "../db/dbRecord.h"
#include "cadInterface/CadInterface.h"
#include "db/dbRecord.h"
