// A header of the user interface, which includes the stored classes below it.
#pragma once
#include "db/dbRecord.h"
