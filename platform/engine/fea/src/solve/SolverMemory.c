/* The memory free to a solve (see SolverMemory.h). */
#include "SolverMemory.h"

#include "SolverEnvironment.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

static const double kBytesPerMegabyte = 1024. * 1024.;
static const double kBytesPerGigabyte = 1024. * 1024. * 1024.;

/* A figure in MB that tests set to force a solve down the path of a factor that does not fit. */
static const char* const kTestFreeMegabytes = "KESTRUM_SOLVER_TEST_FREE_MB";
/* A figure in MB that tests set as the address-space limit (see SolverFreeMemoryNow). */
static const char* const kTestAddressLimitMegabytes = "KESTRUM_SOLVER_TEST_ADDRESS_LIMIT_MB";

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

/* `free` taken down to `bytes` when they are no more (or free says nothing), set by `setBy`: a
   limit that leaves exactly what the machine has is the one named, as it holds when the machine
   frees more. */
static void TakeLeast(SolverFreeMemory* free, double bytes, int setBy, double limit) {
  if (bytes < 0 || (free->bytes >= 0 && free->bytes < bytes)) return;
  *free = (SolverFreeMemory){bytes, setBy, limit};
}

SolverFreeMemory SolverFreeMemoryOf(const SolverMemoryTexts* texts) {
  SolverFreeMemory free = {MeminfoAvailableBytes(texts->meminfo), SOLVER_FREE_ON_THE_MACHINE, -1};
  TakeLeast(&free, texts->cgroupLeft, SOLVER_FREE_UNDER_A_CGROUP, -1);
  const double size = StatmBytes(texts->statm, texts->pageBytes);
  if (texts->addressLimit >= 0 && size >= 0)
    TakeLeast(&free, texts->addressLimit > size ? texts->addressLimit - size : 0, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT,
              texts->addressLimit);
  return free;
}

double SolverFreeBytes(const SolverMemoryTexts* texts) { return SolverFreeMemoryOf(texts).bytes; }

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

/* The longest path and line the cgroup reader takes; a longer line is left out. */
enum { kCgroupTextBytes = 4096 };

/* The next line of `file` in `line`, without its newline; a line longer than `size` is skipped.
   0 at the end of the file. */
static int NextLine(FILE* file, char* line, size_t size) {
  while (fgets(line, (int)size, file)) {
    const size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
      line[length - 1] = '\0';
      return 1;
    }
    if (feof(file)) return 1;
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') continue;
  }
  return 0;
}

/* Whether the comma-separated `list` holds `word`. */
static int ListHolds(const char* list, const char* word) {
  const size_t length = strlen(word);
  for (const char* at = list; at && *at; at = strchr(at, ',') ? strchr(at, ',') + 1 : NULL)
    if (strncmp(at, word, length) == 0 && (at[length] == ',' || at[length] == '\0')) return 1;
  return 0;
}

/* The groups of this process: the path of its v2 group and of its group under v1's memory
   controller, empty when it has none. */
typedef struct {
  char v2[kCgroupTextBytes], v1[kCgroupTextBytes];
} OwnGroups;

/* The groups /proc/self/cgroup names, lines of "hierarchy:controllers:path" (v2: "0::path"). Unread,
   the process is taken to be in the v2 root group, as in a container of its own. */
static OwnGroups ReadOwnGroups(const char* root) {
  OwnGroups groups = {"", ""};
  char path[kCgroupTextBytes], line[kCgroupTextBytes];
  snprintf(path, sizeof path, "%s/proc/self/cgroup", root);
  FILE* file = fopen(path, "r");
  if (!file) {
    strcpy(groups.v2, "/");
    return groups;
  }
  while (NextLine(file, line, sizeof line)) {
    char* controllers = strchr(line, ':');
    char* group = controllers ? strchr(controllers + 1, ':') : NULL;
    if (!group || group[1] != '/') continue;
    *controllers++ = '\0';
    *group++ = '\0';
    if (strcmp(line, "0") == 0 && *controllers == '\0')
      snprintf(groups.v2, sizeof groups.v2, "%s", group);
    else if (ListHolds(controllers, "memory"))
      snprintf(groups.v1, sizeof groups.v1, "%s", group);
  }
  fclose(file);
  return groups;
}

/* A field of mountinfo with its octal escapes ("\040" for a blank) undone, in place. */
static void Unescape(char* field) {
  char* to = field;
  for (const char* from = field; *from; ++to) {
    if (from[0] == '\\' && from[1] >= '0' && from[1] <= '3' && from[2] >= '0' && from[2] <= '7' && from[3] >= '0' &&
        from[3] <= '7') {
      *to = (char)((from[1] - '0') * 64 + (from[2] - '0') * 8 + (from[3] - '0'));
      from += 4;
    } else {
      *to = *from++;
    }
  }
  *to = '\0';
}

/* Where a hierarchy is mounted: the folder and the group its root is. */
typedef struct {
  char folder[kCgroupTextBytes], group[kCgroupTextBytes];
} Mount;

/* The mount of the v2 hierarchy (`memoryV1` 0) or of v1's memory controller (1), from the lines of
   /proc/self/mountinfo: "id parent device root folder options [tags] - type source super-options".
   0 when none is listed. */
static int FindMount(const char* root, int memoryV1, Mount* mount) {
  char path[kCgroupTextBytes], line[kCgroupTextBytes];
  snprintf(path, sizeof path, "%s/proc/self/mountinfo", root);
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  int found = 0;
  while (!found && NextLine(file, line, sizeof line)) {
    char* fields[6] = {NULL};
    char* rest = line;
    for (int i = 0; i < 6 && rest; ++i) {
      fields[i] = rest;
      rest = strchr(rest, ' ');
      if (rest) *rest++ = '\0';
    }
    /* The optional tags end at a lone "-". */
    char* type = NULL;
    if (rest && strncmp(rest, "- ", 2) == 0)
      type = rest + 2;
    else if (rest && (type = strstr(rest, " - ")) != NULL)
      type += 3;
    if (!fields[5] || !type) continue;
    char* source = strchr(type, ' ');
    char* options = source ? strchr(source + 1, ' ') : NULL;
    if (!options) continue;
    *source = '\0';
    ++options;
    found = memoryV1 ? strcmp(type, "cgroup") == 0 && ListHolds(options, "memory") : strcmp(type, "cgroup2") == 0;
    if (!found) continue;
    Unescape(fields[3]);
    Unescape(fields[4]);
    snprintf(mount->group, sizeof mount->group, "%s", fields[3]);
    snprintf(mount->folder, sizeof mount->folder, "%s", fields[4]);
  }
  fclose(file);
  return found;
}

/* The bytes a cgroup memory file gives; -1 for "max", v1's "no limit" (a figure of 19 digits) or a
   file that gives no number. */
static double CgroupFileBytes(const char* folder, const char* name) {
  char path[kCgroupTextBytes], text[64];
  if (snprintf(path, sizeof path, "%s/%s", folder, name) >= (int)sizeof path) return -1;
  const char* read = SolverReadSmallFile(path, text, sizeof text);
  return read ? LeadingNumber(read) : -1;
}

/* The least of limit less use over `group` and the groups above it in the hierarchy mounted at
   `mount`; -1 when none sets a limit. */
static double HierarchyBytesLeft(const char* root, const Mount* mount, const char* group, const char* limitFile,
                                 const char* useFile) {
  /* The group's path below the mount's root group; the mount's root itself when the group lies elsewhere. */
  const size_t mountGroup = strcmp(mount->group, "/") == 0 ? 0 : strlen(mount->group);
  const char* below =
      strncmp(group, mount->group, mountGroup) == 0 && (group[mountGroup] == '/' || group[mountGroup] == '\0')
          ? group + mountGroup
          : "";
  char top[kCgroupTextBytes], folder[kCgroupTextBytes];
  const int topLength = snprintf(top, sizeof top, "%s%s", root, mount->folder);
  if (topLength >= (int)sizeof top || snprintf(folder, sizeof folder, "%s%s", top, below) >= (int)sizeof folder)
    return -1;
  double least = -1;
  for (;;) {
    const size_t length = strlen(folder);
    if (length > 1 && folder[length - 1] == '/') folder[length - 1] = '\0';
    const double limit = CgroupFileBytes(folder, limitFile), use = CgroupFileBytes(folder, useFile);
    if (limit >= 0 && use >= 0) least = Smaller(least, limit > use ? limit - use : 0);
    char* parent = strrchr(folder, '/');
    if ((int)strlen(folder) <= topLength || !parent || parent - folder < topLength) break;
    *parent = '\0';
  }
  return least;
}

double SolverCgroupBytesLeft(const char* root) {
  const OwnGroups groups = ReadOwnGroups(root);
  double least = -1;
  Mount mount;
  if (groups.v2[0]) {
    if (!FindMount(root, 0, &mount)) mount = (Mount){"/sys/fs/cgroup", "/"};
    least = Smaller(least, HierarchyBytesLeft(root, &mount, groups.v2, "memory.max", "memory.current"));
  }
  if (groups.v1[0]) {
    if (!FindMount(root, 1, &mount)) mount = (Mount){"/sys/fs/cgroup/memory", "/"};
    least =
        Smaller(least, HierarchyBytesLeft(root, &mount, groups.v1, "memory.limit_in_bytes", "memory.usage_in_bytes"));
  }
  return least;
}

SolverFreeMemory SolverFreeMemoryOfChild(const SolverMemoryTexts* texts, double solverBytes) {
  SolverMemoryTexts machine = *texts;
  machine.statm = NULL;
  machine.addressLimit = -1;
  SolverFreeMemory free = SolverFreeMemoryOf(&machine);
  const double limit = texts->addressLimit, beside = solverBytes > 0 ? solverBytes : 0;
  if (limit >= 0) TakeLeast(&free, limit > beside ? limit - beside : 0, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT, limit);
  return free;
}

/* The solver program's address space at its weighing (VmSize, statm's first field), measured with
   one thread in each part on frequency and buckling decks of quadratic and linear tetrahedra: boxes
   at 584 to 150,960 nodes (138.4 to 1106.4 MB), a plate with a hole at 96,688 (750.8 MB), a 4 mm
   sheet at 146,420 (916.7 MB), a buckling column at 118,881 (730.4 MB) and linear meshes of a box
   and a 2 mm sheet at 101,153 and 53,482 (762.3 and 412.2 MB). The fixed part and the part per node
   stay under every one of them: the column and the linear sheet come closest (0.98 and 0.96). */
static const double kSolverProgramBytes = 135. * 1024 * 1024;
static const double kSolverBytesPerNode = 5. * 1024;
/* Each phase thread beyond the first: its allocator arena (64 MB of address space) and stack. The
   decks of 10,263 and 67,157 nodes on 1, 2, 4, 8 and 16 phase threads (the solver runs no more than
   the machine's 8 cores): 218.7, 290.7, 414.4, 670.0 and 670.0 MB, and 584.0 and 1056.0 MB on 1
   and 8; 61.9 MB a thread at the least. */
static const double kSolverBytesPerPhaseThread = 61. * 1024 * 1024;
/* Each BLAS thread beyond the first: OpenBLAS's buffer and the thread's stack, 136 MB a thread
   exactly on 1, 2 and 4 threads (218.7, 354.7 and 626.7 MB). */
static const double kSolverBytesPerBlasThread = 136. * 1024 * 1024;

double SolverBytesBesideFactor(double nodes, int phaseThreads, int blasThreads) {
  const double modelBytes = isfinite(nodes) && nodes > 0 ? kSolverBytesPerNode * nodes : 0;
  const int phases = phaseThreads > 1 ? phaseThreads : 1, blas = blasThreads > 1 ? blasThreads : 1;
  return kSolverProgramBytes + kSolverBytesPerPhaseThread * (phases - 1) + kSolverBytesPerBlasThread * (blas - 1) +
         modelBytes;
}

double SolverStartedBytesBesideFactor(double nodes, int chosenThreads) {
  const int cores = SolverUsableCores();
  const int phases = chosenThreads > 0 && chosenThreads < cores ? chosenThreads : cores;
  const int blas = chosenThreads > SOLVER_MOST_BLAS_THREADS ? SOLVER_MOST_BLAS_THREADS : chosenThreads;
  return SolverBytesBesideFactor(nodes, phases, blas);
}

/* The address-space limit in bytes, -1 when there is none: the tests' figure when given, else the
   process's own. */
static double AddressLimitNow(void) {
  const char* test = getenv(kTestAddressLimitMegabytes);
  if (test) return LeadingNumber(test) < 0 ? -1 : LeadingNumber(test) * kBytesPerMegabyte;
  struct rlimit limit;
  const int limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  return limited ? (double)limit.rlim_cur : -1;
}

/* The texts of this machine's files that tell the memory free, read into the buffers given. */
typedef struct {
  char meminfo[8192], statm[256];
} MemoryFiles;

static SolverMemoryTexts TextsNow(MemoryFiles* files) {
  const long page = sysconf(_SC_PAGESIZE);
  return (SolverMemoryTexts){SolverReadSmallFile("/proc/meminfo", files->meminfo, sizeof files->meminfo),
                             SolverCgroupBytesLeft(""),
                             SolverReadSmallFile("/proc/self/statm", files->statm, sizeof files->statm),
                             AddressLimitNow(), page > 0 ? (double)page : -1};
}

/* `free` taken down to the tests' figure, which counts as the machine's own. */
static SolverFreeMemory WithTestFigure(SolverFreeMemory free) {
  const char* test = getenv(kTestFreeMegabytes);
  if (test) TakeLeast(&free, LeadingNumber(test) * kBytesPerMegabyte, SOLVER_FREE_ON_THE_MACHINE, -1);
  return free;
}

SolverFreeMemory SolverFreeMemoryNow(void) {
  MemoryFiles files;
  const SolverMemoryTexts texts = TextsNow(&files);
  return SolverFreeMemoryOf(&texts);
}

SolverFreeMemory SolverFreeMemoryToFactor(void) { return WithTestFigure(SolverFreeMemoryNow()); }

SolverFreeMemory SolverFreeMemoryToChild(double solverBytes) {
  MemoryFiles files;
  const SolverMemoryTexts texts = TextsNow(&files);
  return SolverFreeMemoryOfChild(&texts, solverBytes);
}

SolverFreeMemory SolverFreeMemoryToChildFactor(double solverBytes) {
  return WithTestFigure(SolverFreeMemoryToChild(solverBytes));
}

void SolverMemoryText(double bytes, char* text, size_t size) {
  if (bytes >= kBytesPerGigabyte)
    snprintf(text, size, "%.1f GB", bytes / kBytesPerGigabyte);
  else
    snprintf(text, size, "%.0f MB", bytes / kBytesPerMegabyte);
}

void SolverFreeMemoryText(const SolverFreeMemory* free, char* text, size_t size) {
  char bytes[32], limit[32];
  SolverMemoryText(free->bytes, bytes, sizeof bytes);
  if (free->setBy == SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT) {
    SolverMemoryText(free->limit, limit, sizeof limit);
    snprintf(text, size, "%s free under the solver's address-space limit (ulimit -v) of %s", bytes, limit);
  } else if (free->setBy == SOLVER_FREE_UNDER_A_CGROUP) {
    snprintf(text, size, "%s free under the limit of the solver's memory cgroup", bytes);
  } else {
    snprintf(text, size, "%s free", bytes);
  }
}

/* What the iterative solve allocates at its peak, fitted to the growth of the program's resident
   memory and address space from the weighing to the end of the solve, measured on blocks of 10-node
   tetrahedra of 84k, 315k and 653k equations (some 80 entries a row) and a heat system of 310k
   equations (27 a row); docs/scaling.md has the figures. Resident: 12 bytes an entry (PETSc's copy of
   the matrix holds a value and a column index for each) and 820 bytes an equation (the multigrid's
   levels, the vectors, the layout): 1 to 3 % above the measured growth, 17 % above on the smallest
   block. Address space: 35 bytes an entry, as PETSc reserves more than it touches, and 128 MB
   whatever the size, OpenBLAS's buffer, which it takes at its first call (the multigrid's first QR
   factorisation) and, when it cannot have it, tries for again without end: 2 to 3 % above the
   blocks' growth, 27 % above the heat system's. */
static const double kResidentBytesPerEntry = 12;
static const double kResidentBytesPerEquation = 820;
static const double kAddressBytesPerEntry = 35;
static const double kAddressBytesAtLeast = 128. * 1024 * 1024;

double SolverIterativeBytes(double equations, double entries, int addressSpace) {
  if (addressSpace) return kAddressBytesAtLeast + kAddressBytesPerEntry * entries;
  return kResidentBytesPerEntry * entries + kResidentBytesPerEquation * equations;
}
