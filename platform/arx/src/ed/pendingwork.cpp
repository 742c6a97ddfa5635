/*
 * Keeps one pending-work reporter per application name and sums the counts they return. Adding
 * under a name already present replaces that reporter, and an empty reporter is ignored. Counts of
 * zero or below add nothing to the total.
 */
#include <map>
#include <string>

#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "host_internal.h"

namespace {

std::map<std::string, cadhost::PendingWorkReporter>& reporters() {
  // The map is allocated and never deleted, so it stays valid even during static destruction.
  static auto* instance = new std::map<std::string, cadhost::PendingWorkReporter>();
  return *instance;
}

}  // namespace

namespace cadhost {

void addPendingWorkReporter(const std::string& appName, PendingWorkReporter reporter) {
  if (reporter) reporters()[appName] = std::move(reporter);
}

void removePendingWorkReporter(const std::string& appName) { reporters().erase(appName); }

int pendingWork() {
  int total = 0;
  const auto current = reporters();  // a reporter may add or remove reporters
  for (const auto& [name, reporter] : current) {
    int count = 0;
    guarded(name.c_str(), [&count, &report = reporter] { count = report(); });
    if (count > 0) total += count;
  }
  return total;
}

}  // namespace cadhost
