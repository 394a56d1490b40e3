#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/scsi_transport.h"
#include "import/accuraterip_lookup.h"
#include "import/disc_extras.h"
#include "import/disc_toc.h"
#include "import/free_space.h"
#include "import/rip_files.h"
#include "import/wave_track_file.h"

// What one extraction reads and where it writes: built by the import dialog's
// "Extract CD Track" from the checked rows, run by the extraction worker.
namespace cdimport {

enum class TrackFormat { Wave, Flac };

struct ExtractTrack {
    int rowIndex = 0;            // 0-based row (and TOC descriptor) of the import list
    std::uint32_t startBlock = 0; // the track's first block
    std::uint32_t endBlock = 0;   // the next descriptor's block: the track is [start, end)
    std::string title;           // the row's title
    std::string artist;          // the disc artist
    std::string album;           // the disc album
    std::string fileName;        // chosen before the start (an existing file's name settled); empty: from the title

    std::uint32_t blocks() const { return endBlock - startBlock; }
};

// What a rip's .log names besides the tracks.
struct RipContext {
    std::string drive;           // vendor, product, revision
    std::string musicBrainzId;   // the disc's MusicBrainz ID, when known
};

struct ExtractJob {
    std::vector<ExtractTrack> tracks;          // in list order
    device::ScsiTransport* transport = nullptr; // the import dialog's reader, used only by the worker meanwhile
    std::uint32_t discId = 0;                  // the disc's CD-player ID
    std::string tempDir;                       // "TempDir", ending in exactly one separator
    std::string replaceString = "_";           // "replaceStr1"
    bool secure = false;                       // "SecureRip"
    int cacheKilobytes = 0;                    // "Reader.ReadCacheKB": the drive's audio cache
    bool useC2 = false;                        // "Reader.UseC2": secure mode re-reads runs with C2 errors
    int readOffset = 0;                        // "Reader.ReadOffset", samples
    TrackFormat format = TrackFormat::Wave;    // "Reader.ExtractFormat"
    int flacLevel = 5;
    bool accurateRip = false;                  // verify every track against the AccurateRip database
    AccurateRipServer accurateRipServer;
    std::optional<DiscToc> toc;                // the disc's: the lead-out, AccurateRip, the .cue and the .log
    bool writeReport = false;                  // a .cue and a .log beside the files
    ExistingFile existingFiles = ExistingFile::Ask; // a track file that exists before the start
    RipContext context;
    FreeSpaceQuery freeSpace = freeSpaceOf;
    WaveFileOpener openWave = createWaveTrackFile;

    std::uint64_t totalBlocks() const
    {
        std::uint64_t blocks = 0;
        for (const ExtractTrack& t : tracks)
            blocks += t.blocks();
        return blocks;
    }
    // The end of the disc's audio: the lead-out, or without a table of
    // contents the last track's end.
    std::uint32_t discEnd() const
    {
        if (toc)
            return toc->leadOut.lba;
        std::uint32_t end = 0;
        for (const ExtractTrack& t : tracks)
            end = std::max(end, t.endBlock);
        return end;
    }
    const char* extension() const { return format == TrackFormat::Flac ? ".flac" : ".wav"; }
};

} // namespace cdimport
