/*
 * Converts between the settings file's integer flags and the burn's typed settings.
 * burnSettingsFrom builds a BurnSettings for one burn, and keepBurnSettings copies back only the
 * choices the settings page can change, leaving every other Settings field as it was.
 */
#include "app/burn_settings_io.h"

#include <algorithm>
#include <string>

namespace app {

burn::BurnSettings burnSettingsFrom(const Settings& s)
{
    burn::BurnSettings b;
    // Any non-zero stored integer counts as on; keepBurnSettings writes the same flags back as 1
    // or 0.
    b.simulate = s.simulate != 0;
    b.burnSpeed = s.burnSpeedIndex();
    b.burnProof = s.burnProof != 0;
    b.checkBufferCapacity = s.checkBufferCapacity != 0;
    b.writeCdText = s.writeCdText != 0;
    b.forceCdText = s.forceCdText != 0;
    b.verify = s.verify != 0;
    b.normalize.normalize = s.normalize != 0;
    b.normalize.normalizeRatio = s.normalizeRatio;
    b.normalize.minRatio = s.minRatio;
    b.normalize.maxRatio = s.maxRatio;
    b.normalize.advance = s.normalizeAdvance != 0;
    b.mp3Watchdog = s.mp3DecoderWatchDog;
    b.exactLength = s.exactLength != 0;
    b.resampler = audio::resamplerKindFromName(s.resampler);
    // Out-of-range stored values are pulled into range before the cast: a stored 5 becomes mode 2
    // and -1 becomes 0, so the cast only ever sees 0, 1 or 2.
    b.normalizeMode = static_cast<audio::NormalizeMode>(std::clamp(s.normalizeMode, 0, 2));
    b.loudnessTarget = std::clamp(s.loudnessTarget, audio::kMinLoudnessTarget, audio::kMaxLoudnessTarget);
    return b;
}

void keepBurnSettings(const burn::BurnSettings& used, Settings& settings)
{
    settings.normalize = used.normalize.normalize ? 1 : 0;
    settings.simulate = used.simulate ? 1 : 0;
    settings.burnSpeed = used.burnSpeed;
    settings.verify = used.verify ? 1 : 0;
    settings.exactLength = used.exactLength ? 1 : 0;
    settings.resampler = std::string(audio::resamplerKindName(used.resampler));
    settings.normalizeMode = static_cast<int>(used.normalizeMode);
    settings.loudnessTarget = used.loudnessTarget;
}

} // namespace app
