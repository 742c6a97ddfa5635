/* The memory free to a solve (see SolverMemory.h). */
#include "SolverMemory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

static const double kBytesPerMegabyte = 1024. * 1024.;
static const double kBytesPerGigabyte = 1024. * 1024. * 1024.;

/* A figure in MB that tests set to force a solve down the path of a factor that does not fit. */
static const char* const kTestFreeMegabytes = "KESTRUM_SOLVER_TEST_FREE_MB";

/* A whole number of at most 18 digits at the start of `text` after blanks, followed by a blank or
   the end; -1 when there is none. */
static double LeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  double value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
    if (digits == 18) return -1;
    value = 10 * value + (*text - '0');
  }
  if (digits == 0 || (*text != '\0' && *text != ' ' && *text != '\t' && *text != '\n')) return -1;
  return value;
}

/* The bytes of the "MemAvailable: N kB" line; -1 when there is none. */
static double MeminfoAvailableBytes(const char* meminfo) {
  static const char kField[] = "MemAvailable:";
  if (!meminfo) return -1;
  const char* line = strncmp(meminfo, kField, strlen(kField)) == 0 ? meminfo : strstr(meminfo, "\nMemAvailable:");
  if (!line) return -1;
  const char* number = strchr(line, ':') + 1;
  const double kilobytes = LeadingNumber(number);
  while (*number == ' ' || *number == '\t') ++number;
  while (*number >= '0' && *number <= '9') ++number;
  return kilobytes >= 0 && strncmp(number, " kB", 3) == 0 ? 1024 * kilobytes : -1;
}

/* The bytes a cgroup memory file gives; -1 for "max" (no limit) or when it gives no number. */
static double CgroupBytes(const char* text) { return text ? LeadingNumber(text) : -1; }

/* The size of the process's address space: the first field of statm, in pages; -1 when unknown. */
static double StatmBytes(const char* statm, double pageBytes) {
  const double pages = statm ? LeadingNumber(statm) : -1;
  return pages >= 0 && pageBytes > 0 ? pages * pageBytes : -1;
}

/* The smaller of two amounts, -1 standing for none. */
static double Smaller(double a, double b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

double SolverFreeBytes(const SolverMemoryTexts* texts) {
  double available = MeminfoAvailableBytes(texts->meminfo);
  const double cgroupLimit = CgroupBytes(texts->cgroupMax), cgroupUse = CgroupBytes(texts->cgroupCurrent);
  if (cgroupLimit >= 0 && cgroupUse >= 0)
    available = Smaller(available, cgroupLimit > cgroupUse ? cgroupLimit - cgroupUse : 0);
  const double size = StatmBytes(texts->statm, texts->pageBytes);
  if (texts->addressLimit >= 0 && size >= 0)
    available = Smaller(available, texts->addressLimit > size ? texts->addressLimit - size : 0);
  return available;
}

const char* SolverReadSmallFile(const char* path, char* buffer, size_t size) {
  FILE* file = fopen(path, "r");
  if (!file) return NULL;
  const size_t read = fread(buffer, 1, size - 1, file);
  const int failed = ferror(file);
  fclose(file);
  if (failed) return NULL;
  buffer[read] = '\0';
  return buffer;
}

double SolverFreeBytesNow(int whose) {
  char meminfo[8192], cgroupMax[64], cgroupCurrent[64], statm[256];
  struct rlimit limit;
  const int limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  const double addressLimit = limited ? (double)limit.rlim_cur : -1;
  const long page = sysconf(_SC_PAGESIZE);
  const int ownSize = whose == SOLVER_MEMORY_OF_THIS_PROCESS;
  const SolverMemoryTexts texts = {
      SolverReadSmallFile("/proc/meminfo", meminfo, sizeof meminfo),
      SolverReadSmallFile("/sys/fs/cgroup/memory.max", cgroupMax, sizeof cgroupMax),
      SolverReadSmallFile("/sys/fs/cgroup/memory.current", cgroupCurrent, sizeof cgroupCurrent),
      ownSize ? SolverReadSmallFile("/proc/self/statm", statm, sizeof statm) : NULL,
      ownSize ? addressLimit : -1,
      page > 0 ? (double)page : -1};
  double measured = SolverFreeBytes(&texts);
  /* A child starts with an address space of its own, under the limit it inherits. */
  if (!ownSize) measured = Smaller(measured, addressLimit);
  const char* test = getenv(kTestFreeMegabytes);
  const double testFree = test ? LeadingNumber(test) * kBytesPerMegabyte : -1;
  return Smaller(measured, testFree);
}

void SolverMemoryText(double bytes, char* text, size_t size) {
  if (bytes >= kBytesPerGigabyte)
    snprintf(text, size, "%.1f GB", bytes / kBytesPerGigabyte);
  else
    snprintf(text, size, "%.0f MB", bytes / kBytesPerMegabyte);
}
