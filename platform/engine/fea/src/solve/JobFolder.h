// The folders of jobs that run in a scratch folder of their own.
#pragma once

#include <filesystem>

#include "amg/CaeString.h"
#include "kestrum/result.h"

namespace fea_detail {

// A new, empty folder for one job under the configuration's "Scratch Directory"; when none could
// be made, the refusal to show, naming the scratch directory and the system's reason.
kestrum::Result<std::filesystem::path> FreshJobFolder(const CaeString& jobName);

}  // namespace fea_detail
