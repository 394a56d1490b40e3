#pragma once
#include "audio/mp3_stream_reader.h"
#include "audio/loudness.h"
#include "audio/normalize.h"
#include "audio/soxr_resampler.h"

namespace burn {

// The settings a burn reads and the burn dialog's settings page changes.
// The application copies them from its settings before the dialog opens and
// takes "bNormalize", "bSimulate", "BurnSpeed" and the CD-TEXT switch back
// afterwards (the dialog changes them in memory only).
struct BurnSettings {
    bool simulate = false;           // "bSimulate"
    int burnSpeed = 2;               // "BurnSpeed": speed table index 0-5
    bool burnProof = false;          // "BurnProof"
    bool checkBufferCapacity = false; // "CheckBufferCapacity"
    bool writeCdText = false;        // the CD-TEXT switch (initially "bWriteCDText")
    bool forceCdText = false;        // "ForceCDText"
    bool verify = false;             // "bVerify": the disc is read back and compared after a real write
    audio::NormalizeSettings normalize; // "bNormalize", "normalizeRatio", "minRatio", "maxRatio", "NormalizeAdvance"
    long mp3Watchdog = audio::Mp3StreamReader::kDefaultWatchdog; // "MP3DecoderWatchDog"
    // "ExactLength": a track is its audio rounded up to whole frames, not to
    // whole seconds plus one (the dialog's check box changes it).
    bool exactLength = false;
    audio::ResamplerKind resampler = audio::ResamplerKind::Linear; // "Resampler"
    audio::NormalizeMode normalizeMode = audio::NormalizeMode::Peak; // "NormalizeMode"
    int loudnessTarget = audio::kDefaultLoudnessTarget;              // "LoudnessTarget", LUFS

    // "BurnSpeed" as an index into the six-entry speed tables; others give 0.
    int speedIndex() const { return burnSpeed >= 0 && burnSpeed <= 5 ? burnSpeed : 0; }
};

} // namespace burn
