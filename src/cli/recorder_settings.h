#pragma once
#include "app/app_paths.h"
#include "app/settings.h"

namespace cli {

// The settings of a command that works with a drive. On the first start of a
// machine without an optical writer this selects the virtual recorder, as the
// desktop program's first start does, and says so on standard error.
app::Settings loadRecorderSettings(const app::AppPaths& paths);

} // namespace cli
