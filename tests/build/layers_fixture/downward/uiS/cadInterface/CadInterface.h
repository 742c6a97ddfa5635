// The interface between the two halves: in no layer of the stored classes' check.
#pragma once
