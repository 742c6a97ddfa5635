// A public header whose source lies in model/.
#pragma once
