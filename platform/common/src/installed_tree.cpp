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
  return root.empty() ? root : root / KESTRUM_SHIPPED_DATA;
}

}  // namespace kestrum
