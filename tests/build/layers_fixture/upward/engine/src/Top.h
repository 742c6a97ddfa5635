// A header at the top of src/, the lowest layer.
#pragma once
