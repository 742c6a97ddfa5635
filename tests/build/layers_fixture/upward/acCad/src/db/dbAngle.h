// A stored class's header including the user interface in angle brackets.
#pragma once
#include <gui/Dialog.h>
