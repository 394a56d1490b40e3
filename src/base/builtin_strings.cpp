#include "base/builtin_strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace base {

namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number. Numbers below 3000 are the program's historic message
// numbers; texts from 3000 up were added on Linux.
constexpr Entry kStrings[] = {
    {104, "Can't open file %s."},
    {105, "Can't alloc memory!"},
    {106, "File read error while decoding."},
    {108, "Error while Initializing MPEG decorder."},
    {109, "Error while selecting CDRW-ROM speed. "},
    {110, "Error while get session info."},
    {111, "Create cue sheet error."},
    {112, "Error while setting cue sheet."},
    {113, "Error while writing lead-out"},
    {114, "Error while writing lead-in."},
    {115, "Error while writing data to CDR. Please select a slower writing speed to retry."},
    {116, "Error while setting writing parameter."},
    {119, "Can't open file %s.\n"},
    {120, "Read file %s error.\n"},
    {121, "Wave format of file %s is not supported. Must in 44100Hz, 16 bits, stereo format."},
    {125, "File format of file %s is not supported.\n"},
    {128, "%dhz, 16 Bits,  Stereo"},
    {129, "MPEG Info:"},
    {130, "PCM Info:"},
    {131, " (File: %s)\n"},
    {132, "Error while create file %s.\n"},
    {133, "The CD layout is modified. Do you want to save it?"},
    {135, "Successfully copy the TOC to clipboard."},
    {136, "Error because the CDR/W driver can't be correctly initalized."},
    {137, "Can't open the Windows volume control program(SNDVOL32.EXE)."},
    {138, "The ASPI manager has not been correctly setup. Please setup  it first."},
    {139, "ASPI Error : Can't get address of SendASPI32Command function"},
    {140, "ASPI Error while GetSupportInfo."},
    {141, "Error while get CD-ROM list."},
    {142, "No CD-Writer is found  in this machine."},
    {143, "Error while new SCSIDriver98"},
    {144, "Error while new CDRDriver."},
    {154, "Error while reading wave header of file %s."},
    {155, "Not supported wave format of file %s. Must in 44.1kHz 16 bits stereo format."},
    {156, "&Close"},
    {157, "Error while getting disc information."},
    {158, "Please insert a blank CDR."},
    {159, "Error: The internal driver is not correctly initialized."},
    {160, "The CD-ROM is not ready.  Please insert a blank CD-R."},
    {161, "The CD-ROM is still busy, will you exit anyway?"},
    {164, "Total Tracks : %d\nTotal Length : %02d:%02d\nTime Elapsed: %02d:%02d"},
    {165, "Can't change the options now because current device is still busy. Please try later."},
    {166, "Flushing Cache..."},
    {167, "Sending cue sheet"},
    {169, "Please wait..."},
    {172, "The audio CD is burned successfully!"},
    {173, "The test of burning audio CD is passed successfully."},
    {175, "Total Tracks:%d  Total Length: %02d:%02d"},
    {176, "Device: %s  %s"},
    {177, "No CD-Writer is Found"},
    {178, "This command can't be executed because no CD-Writer is found."},
    {181, "New CD Layout"},
    {182, "%d Bytes"},
    {183, "Unknown Artist - %s"},
    {184, "%02d  Unknown Artist - %s  [%02d:%02d]"},
    {185, "%d min"},
    {186, "VBR %dkbit\t%dframes\n"},
    {187, "%dkbit\t\t%dframes\n"},
    {188, "%dHz\t\t%s"},
    {189, "Title"},
    {190, "Artist"},
    {191, "Album"},
    {192, "Length"},
    {210, "Location"},
    {213, "The CD-R disc space is not enough to burn all the songs. Please delete some entries."},
    {214, "The CD layout is longer than the nominal capacity of the disc. Do you want to try to burn it anyway?"},
    {215, "#"},
    {216, "Title"},
    {217, "Length"},
    {219, "Track %02d"},
    {220, "Please select at least one track."},
    {221, "%s"},
    {222, "Genre"},
    {223, "Artist"},
    {224, "Album"},
    {225, "Disc ID"},
    {226, "%02d:%02d"},
    {227, "%02d:%02d"},
    {228, "Retrieve CD information..."},
    {229, "Import Audio CD Tracks - (%s)"},
    {230, "Import Audio CD Tracks"},
    {236, "Windows socket error (code  = %d)."},
    {237, "Initializing WinSock..."},
    {238, "User Canceled."},
    {239, "Connect to CDDB server..."},
    {240, "Error while init WinSock"},
    {241, "Sending query command..."},
    {242, "Receiving query result..."},
    {243, "Processing query result..."},
    {245, "Total %d tracks selected, Length : %02d:%02d:%2d"},
    {246, "No tracks selected."},
    {247, "Error while alloc memory."},
    {248, "Can't create file."},
    {249, "Error while ripping CD audio"},
    {250, "Disc space is not enough for writing the temp wave files in driver %c:"},
    {264, "No item found, please insert an Audio CD or refresh TOC."},
    {265, "No Audio CD Found."},
    {266, "Sonatrix 0.1.0"},
    {267, "Please specify a directory to search."},
    {280, "== Internal Mini Player =="},
    {286, "No mp3 file has been found."},
    {287, "Please select at least one track to burn."},
    {288, "No Match Found!"},
    {295, "stereo"},
    {296, "Joint stereo"},
    {297, "Dual channel"},
    {298, "Single channel"},
    {299, "Reserved"},
    {300, "Layer III"},
    {301, "Layer II"},
    {302, "Layer I"},
    {303, "Version 2.5"},
    {304, "Version 2"},
    {305, "Version 1"},
    {306, "Auto Detect"},
    {307, "SCSI-3 MMC"},
    {308, "SCSI-3 MMC(Raw Mode)"},
    {309, "Simulation started"},
    {310, "Burning audio cd started"},
    {311, "Simulation completed successfully"},
    {312, "Burning audio cd completed successfully"},
    {313, "Generic"},
    {315, "Audio files (*.wav;*.mp3)"},
    {316, "MP3 files (*.mp3)"},
    {317, "WAVE files (*.wav)"},
    {318, "Simulation"},
    {325, "%dhz, 16 Bits,  Single channel"},
    {334, "Track %shas a format other than 44,100 Hz stereo and is converted while burning.\nDo you want to remove these tracks from the CD layout?"},
    {335, "Check Source File Properties"},
    {336, "Simulation is selected: the recorder tests the write and nothing is recorded on the disc. Do you want to continue?"},
    {337, "Quick-erase reritable media"},
    {338, "Full-erase rewritable media"},
    {339, "The medium will appear to be empty but data is not physically erased. Use this option with caution if the medium contains confidential data."},
    {340, "Choosing this option will physically erase all data on the medium. Note:physically erasing the medium will take a while (about 10 - 20 min)"},
    {341, "Erase"},
    {342, "Erasing ReWritable, Please wait...\nElapsed time: %02d:%02d min"},
    {343, "No CD-RW disc found.  Please insert the CD-RW disc to be erased."},
    {3000, "Wave file %s has %d channels. Only mono and stereo files are supported."},
    {3001, "Wave file %s is too long for an audio CD."},
    {3200, "The CD-TEXT is too long: a language block can hold at most 256 packs. Shorten the album and track titles and performers, or burn without CD-TEXT."},
    {3600, "File Error!"},
    {3601, "MP3 audio file"},
    {3602, "WAVE audio file"},
    {3610, "General"},
    {3611, "Name:"},
    {3612, "Location:"},
    {3613, "Type:"},
    {3614, "Size:"},
    {3615, "Length:"},
    {3616, "Properties"},
    {3617, "Log"},
    {3950, "The recorder refused to erase the disc. Make sure a rewritable disc (CD-RW) is in the recorder; the log window has the recorder's answer."},
};

constexpr bool strictlyAscending()
{
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(strictlyAscending(), "the table must be sorted by number without duplicates");

} // namespace

std::string_view builtinText(int id)
{
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, int value) { return e.id < value; });
    if (it == std::end(kStrings) || it->id != id)
        return {};
    return it->text;
}

} // namespace base
