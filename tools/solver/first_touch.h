/* The first touch of the large blocks the direct solver allocates, spread over threads
   (first_touch.c).

   A page of memory costs the kernel a page fault the first time it is written. On the virtual
   machine we develop on, that fault took 34-92 us per 4 KB page, and the factorisation spent most
   of its time there: the factor of a 101,319-equation system, 451 MB, took 4.0 s to touch on one
   thread and 1.1 s on eight. Faults on different threads are served at once, so the pages of a
   large block are touched by several threads as it is allocated, and the factorisation then finds
   them in place (docs/benchmarks.md, "Page faults"). */
#ifndef KESTRUM_FIRST_TOUCH_H
#define KESTRUM_FIRST_TOUCH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  /* The most threads a block is touched by. */
  FIRST_TOUCH_MOST_THREADS = 64,
  /* Blocks from this many MB up are touched as they are allocated; below it the touch would save
     less than the threads cost to start. */
  FIRST_TOUCH_LEAST_MEGABYTES = 4,
  /* Each thread touches at least this many MB. */
  FIRST_TOUCH_MEGABYTES_PER_THREAD = 1
};

/* Writes a zero to one byte of each page of [start, start + bytes), the first byte and every page
   boundary after it, on up to `threads` threads (this one among them; fewer than one counts as
   one), each a run of whole pages. Only for bytes that hold no value yet: a block just allocated,
   or the part a reallocation added. A thread that cannot be started leaves its pages to this one. */
void FirstTouchPages(void* start, size_t bytes, int threads);

/* Replaces SuiteSparse's allocation functions, through which CHOLMOD allocates its factor and its
   copies of the matrix, with the C library's that touch each block of FIRST_TOUCH_LEAST_MEGABYTES
   and more on `threads` threads as it is allocated (a reallocation the part it adds). */
void FirstTouchCholmodBlocks(int threads);

#ifdef __cplusplus
}
#endif

#endif
