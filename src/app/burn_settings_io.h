#pragma once
#include "app/settings.h"
#include "burn/burn_settings.h"

namespace app {

// The burn's settings page values taken from the settings file's values.
burn::BurnSettings burnSettingsFrom(const Settings& settings);

// Keeps the choices the user made on the settings page for the next burn, in
// memory: "bNormalize", "bSimulate", "BurnSpeed", "bVerify", "ExactLength",
// "Resampler", "NormalizeMode" and "LoudnessTarget". The CD-TEXT switch is
// one burn's choice; "bWriteCDText" stays as the options set it.
void keepBurnSettings(const burn::BurnSettings& used, Settings& settings);

} // namespace app
