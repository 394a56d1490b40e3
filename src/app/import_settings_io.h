#pragma once
#include "app/app_paths.h"
#include "app/settings.h"
#include "import/import_settings.h"

namespace app {

// The CD import's settings taken from the settings file's values; an empty
// "TempDir" means the default temporary folder.
cdimport::ImportSettings importSettingsFrom(const Settings& settings, const AppPaths& paths);

// Keeps what the import dialog changed: the reader ("nCDReader"), the secure
// mode ("SecureRip"), the format ("ExtractFormat") and the form of "TempDir".
void keepImportSettings(const cdimport::ImportSettings& used, Settings& settings);

} // namespace app
