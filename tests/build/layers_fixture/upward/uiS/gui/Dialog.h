// A header of the user interface.
#pragma once
