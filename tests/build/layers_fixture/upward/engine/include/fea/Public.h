// A public header with no source of its name: of no layer.
#pragma once
