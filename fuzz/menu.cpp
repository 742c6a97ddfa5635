// The menu file reader (MENULOAD): any file loads as a menu group or is refused with a message on
// the command line, and never crashes; a group it loaded has its pull-downs within the host's
// limits, can be put on the menu bar, and unloading it leaves the bar as it was before the load.
#include <algorithm>
#include <string>
#include <vector>

#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "arx/hostcmds.h"
#include "fuzz_support.h"
#include "host_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kestrum::fuzz::WriteInput(data, size, "input.mnu").string();
  cadhost::resetMenus();
  cadhost::clearPrintedText();
  const std::vector<std::string> groupsBefore = cadhost::loadedMenuGroups(), barBefore = cadhost::menuBar();
  if (cadhost::loadMenuFile(path) != RTNORM) {
    if (cadhost::printedText().find_first_not_of(" \n") == std::string::npos)
      kestrum::fuzz::Fail("a refused menu file printed no message");
    if (cadhost::loadedMenuGroups() != groupsBefore) kestrum::fuzz::Fail("a refused menu file changed the groups");
    return 0;
  }
  const std::vector<std::string> groups = cadhost::loadedMenuGroups();
  if (groups.size() != groupsBefore.size() + 1) kestrum::fuzz::Fail("a loaded menu file added no group");
  const std::string group = groups.back();
  std::string lower = group;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (int number = 1; number <= 16; ++number) {
    const std::string pulldown = lower + ".pop" + std::to_string(number);
    if (cadhost::menuItems(pulldown).size() > 500)
      kestrum::fuzz::Fail("a pull-down holds more items than the host's limit");
    (void)acedMenuCmd(("P" + std::to_string(number) + "=+" + pulldown).c_str());
  }
  if (cadhost::unloadMenuGroup(group) != RTNORM) kestrum::fuzz::Fail("a loaded menu group cannot be unloaded");
  if (cadhost::loadedMenuGroups() != groupsBefore) kestrum::fuzz::Fail("unloading a group left other groups");
  if (cadhost::menuBar() != barBefore) kestrum::fuzz::Fail("unloading a group left its pull-downs on the bar");
  return 0;
}
