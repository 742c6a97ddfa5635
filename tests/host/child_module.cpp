// An application module that starts a program as the add-in starts a solver: a child of the host
// in a process group of its own. CHILDSTART FILE starts one that notes its process id in FILE and
// sleeps ten minutes, for tests of how the host stops the programs it started when it ends.
#include <spawn.h>
#include <unistd.h>

#include <string>

#include "arx/accmd.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/rxdlinkr.h"

extern char** environ;

namespace {

void startChild() {
  char file[4096] = {};
  if (acedGetString(1, "\nFile for the child's process id: ", file, sizeof file) != RTNORM) return;
  const std::string command = "echo $$ > '" + std::string(file) + "'; exec sleep 600";
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, shell, nullptr, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
  if (failed)
    acutPrintf("\nThe child could not be started.\n");
  else
    acutPrintf("\nChild %d started.\n", static_cast<int>(pid));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appPkt) {
  if (msg == AcRx::kInitAppMsg) {
    acrxDynamicLinker->unlockApplication(appPkt);
    acrxDynamicLinker->registerAppMDIAware(appPkt);
    acedRegCmds->addCommand("KESTRUM_CHILD", "CHILDSTART", "CHILDSTART", ACRX_CMD_MODAL, startChild);
  } else if (msg == AcRx::kUnloadAppMsg) {
    acedRegCmds->removeGroup("KESTRUM_CHILD");
  }
  return AcRx::kRetOK;
}
