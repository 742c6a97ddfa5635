// A public header whose source lies in mesh/.
#pragma once
