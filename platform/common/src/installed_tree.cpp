#include "kestrum/installed_tree.h"

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace kestrum {

fs::path TreeRootOf(const void* addressInLibrary) {
  Dl_info info{};
  if (::dladdr(addressInLibrary, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code error;
  // A program finds our libraries through its run path, "bin/../lib/": the root is said without it.
  const fs::path library = fs::absolute(info.dli_fname, error).lexically_normal();
  if (error || !library.parent_path().has_parent_path()) return {};
  return library.parent_path().parent_path();
}

fs::path ShippedDataFolderOf(const void* addressInLibrary) {
  const fs::path root = TreeRootOf(addressInLibrary);
  if (root.empty()) return root;
  std::error_code error;
  if (fs::is_directory(root / KESTRUM_SHIPPED_DATA, error)) return root / KESTRUM_SHIPPED_DATA;
  // An installed tree, <prefix>/lib/kestrum: the data lies below the prefix.
  const fs::path installed(KESTRUM_INSTALLED_TREE);
  fs::path prefix = root;
  for (auto part = installed.end(); part != installed.begin();) {
    if (prefix.filename() != *--part) return root / KESTRUM_SHIPPED_DATA;
    prefix = prefix.parent_path();
  }
  return prefix / KESTRUM_SHIPPED_DATA;
}

}  // namespace kestrum
