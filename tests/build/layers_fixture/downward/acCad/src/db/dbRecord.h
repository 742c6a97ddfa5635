// A stored class's header.
#pragma once
