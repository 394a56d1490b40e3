#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vdrive/sense.h"

// What one write session did, kept beside the images as a small INI text:
// the write parameters, the cue sheet, the CD-TEXT received, the blocks
// written per region and every refusal with its sense.
namespace vdrive {

struct Refusal {
    std::string command; // "WRITE(10) LBA -150 x 10", "SEND CUE SHEET", ...
    Sense sense;
    std::string reason;
};

struct SessionReport {
    std::string outcome = "open"; // open, completed, abandoned, failed, refused
    int writeType = 0;
    int dataBlockType = 0;
    bool testWrite = false;
    bool underrunProtection = false;
    int speed = 0;
    int writeOffset = 0;   // samples the recorder shifts the audio by
    std::vector<std::uint8_t> cueSheet;
    int cdTextPacks = 0;   // packs in one cycle
    int cdTextBlocks = 0;  // 96-byte lead-in blocks received
    long long leadInBlocks = 0;
    long long pauseBlocks = 0;
    long long pauseAudioBlocks = 0; // pause blocks that were not silence (the image cannot keep them)
    long long programBlocks = 0;
    long long leadOutBlocks = 0;
    int underrunsAvoided = 0;
    int busyAnswers = 0;   // NOT READY answers given to cue sheets and writes
    std::filesystem::path image; // .cue, empty when nothing was recorded
    std::vector<Refusal> refusals;
};

std::string renderReport(const SessionReport& report);
bool writeReport(const std::filesystem::path& file, const SessionReport& report);
// Marks the report of a session whose host went away without ending it.
bool markReportAbandoned(const std::filesystem::path& file, const std::string& why);

} // namespace vdrive
