/* The first touch of the large blocks the direct solver allocates, spread over threads (see
   first_touch.h). */
#define _GNU_SOURCE
#include "first_touch.h"

#include <SuiteSparse_config.h>
#include <malloc.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

static const size_t kMegabyte = (size_t)1 << 20;

/* The pages one thread touches: the byte at `start`, then each page boundary before `end`. */
typedef struct {
  char* start;
  char* end;
  size_t page;
} Pages;

static void* TouchRun(void* argument) {
  const Pages* run = argument;
  if (run->start >= run->end) return NULL;
  *(volatile char*)run->start = 0;
  const uintptr_t first = ((uintptr_t)run->start / run->page + 1) * run->page;
  for (uintptr_t at = first; at < (uintptr_t)run->end; at += run->page) *(volatile char*)at = 0;
  return NULL;
}

static size_t PageBytes(void) {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? (size_t)page : 4096;
}

void FirstTouchPages(void* start, size_t bytes, int threads) {
  if (!start || bytes == 0) return;
  const size_t page = PageBytes();
  size_t count = threads < 1 ? 1 : threads > FIRST_TOUCH_MOST_THREADS ? FIRST_TOUCH_MOST_THREADS : (size_t)threads;
  const size_t most = bytes / (FIRST_TOUCH_MEGABYTES_PER_THREAD * kMegabyte);
  if (count > most) count = most > 0 ? most : 1;
  /* Runs of whole pages, split at page boundaries; the first begins at `start`. */
  char* const begin = start;
  char* const end = begin + bytes;
  const uintptr_t base = (uintptr_t)begin / page * page;
  const size_t pages = ((uintptr_t)end - base + page - 1) / page; /* the pages that hold a byte of it */
  const size_t perRun = (pages + count - 1) / count;
  Pages runs[FIRST_TOUCH_MOST_THREADS];
  pthread_t workers[FIRST_TOUCH_MOST_THREADS];
  int started[FIRST_TOUCH_MOST_THREADS] = {0};
  for (size_t i = 0; i < count; ++i) {
    const uintptr_t from = base + i * perRun * page, to = base + (i + 1) * perRun * page;
    runs[i].start = i == 0 ? begin : from < (uintptr_t)end ? (char*)from : end;
    runs[i].end = to < (uintptr_t)end ? (char*)to : end;
    runs[i].page = page;
  }
  for (size_t i = 1; i < count; ++i) started[i] = pthread_create(&workers[i], NULL, TouchRun, &runs[i]) == 0;
  TouchRun(&runs[0]);
  for (size_t i = 1; i < count; ++i) {
    if (started[i])
      pthread_join(workers[i], NULL);
    else
      TouchRun(&runs[i]);
  }
}

/* The threads CHOLMOD's blocks are touched on. */
static int touchThreads = 1;

static int Touched(size_t bytes) { return bytes >= (size_t)FIRST_TOUCH_LEAST_MEGABYTES * kMegabyte; }

static void* TouchedMalloc(size_t bytes) {
  void* block = malloc(bytes);
  if (block && Touched(bytes)) FirstTouchPages(block, bytes, touchThreads);
  return block;
}

static void* TouchedCalloc(size_t count, size_t size) {
  void* block = calloc(count, size);
  /* calloc succeeded, so count * size did not overflow. */
  if (block && Touched(count * size)) FirstTouchPages(block, count * size, touchThreads);
  return block;
}

static void* TouchedRealloc(void* block, size_t bytes) {
  const size_t held = block ? malloc_usable_size(block) : 0;
  char* grown = realloc(block, bytes);
  if (grown && bytes > held && Touched(bytes - held)) FirstTouchPages(grown + held, bytes - held, touchThreads);
  return grown;
}

void FirstTouchCholmodBlocks(int threads) {
  touchThreads = threads < 1 ? 1 : threads;
  SuiteSparse_config.malloc_func = TouchedMalloc;
  SuiteSparse_config.calloc_func = TouchedCalloc;
  SuiteSparse_config.realloc_func = TouchedRealloc;
  SuiteSparse_config.free_func = free;
}
