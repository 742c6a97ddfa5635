// A header at the top of src/, which every layer may include.
#pragma once
