#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/scsi_transport.h"
#include "import/free_space.h"
#include "import/wave_track_file.h"

// What one extraction reads and where it writes: built by the import dialog's
// "Extract CD Track" from the checked rows, run by the extraction worker.
namespace cdimport {

struct ExtractTrack {
    int rowIndex = 0;            // 0-based row (and TOC descriptor) of the import list
    std::uint32_t startBlock = 0; // the track's first block
    std::uint32_t endBlock = 0;   // the next descriptor's block: the track is [start, end)
    std::string title;           // the row's title
    std::string artist;          // the disc artist
    std::string album;           // the disc album

    std::uint32_t blocks() const { return endBlock - startBlock; }
};

struct ExtractJob {
    std::vector<ExtractTrack> tracks;          // in list order
    device::ScsiTransport* transport = nullptr; // the import dialog's reader, used only by the worker meanwhile
    std::uint32_t discId = 0;                  // the disc's CD-player ID
    std::string tempDir;                       // "TempDir", ending in exactly one separator
    std::string replaceString = "_";           // "replaceStr1"
    bool secure = false;                       // "SecureRip"
    FreeSpaceQuery freeSpace = freeSpaceOf;
    WaveFileOpener openWave = createWaveTrackFile;

    std::uint64_t totalBlocks() const
    {
        std::uint64_t blocks = 0;
        for (const ExtractTrack& t : tracks)
            blocks += t.blocks();
        return blocks;
    }
};

} // namespace cdimport
