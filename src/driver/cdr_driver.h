#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "disc/disc_codes.h"
#include "disc/msf.h"
#include "driver/command_blocks.h"
#include "base/pacer.h"
#include "driver/sense_data.h"

namespace device {
class ScsiTransport;
}

namespace driver {

inline constexpr int kMaxTracks = 100;
inline constexpr std::size_t kBlocksPerWrite = 25;
// Text fields hold at most 259 characters.
inline constexpr std::size_t kMaxTextLength = 259;

// Flags the write thread stores before a burn.
struct WriteFlags {
    int simulate = 0;             // test write (laser off)
    int burnProof = 0;            // buffer-underrun protection
    int checkBufferCapacity = 0;  // copied from "CheckBufferCapacity"; no operation reads it
    int writeCdText = 0;          // CD-TEXT into the lead-in
    int keepLoaded = 0;           // FinishDAO leaves the tray closed (the disc is read back next)
};

// The layout of the disc to write, filled by the write thread after clearing
// it (layout = {}).
struct DriverLayout {
    int trackCount = 0;
    std::array<std::int32_t, kMaxTracks> trackLengths{};  // frames of audio per track
    std::array<std::int32_t, kMaxTracks> trackPregaps{};  // frames; the write thread sets 150
    // Frames of a track before its index 1 that belong to it (a pre-gap its
    // source has, inside trackLengths); 0 for tracks laid back to back.
    std::array<std::int32_t, kMaxTracks> trackOwnPregaps{};
    std::array<std::optional<disc::Isrc>, kMaxTracks> trackIsrcs{};
    std::array<std::string, kMaxTracks> trackSongwriters;
    std::string albumSongwriter;
    std::optional<disc::Catalog> catalog;
    std::string albumTitle;
    std::string albumPerformer;
    std::array<std::string, kMaxTracks> trackTitles;
    std::array<std::string, kMaxTracks> trackPerformers;

    // trackCount limited to what the arrays hold.
    int usedTracks() const;
};

// Settings the drivers read during a burn; whoever owns the settings keeps
// them current before each burn.
struct DriverSettings {
    int burnSpeed = 0;      // "BurnSpeed", index into the writer's speed table
    bool simulate = false;  // "bSimulate": the tray is loaded again after the final eject
};

// What READ DISC INFORMATION told about the session to write.
struct SessionGeometry {
    disc::Msf leadInStart;
    std::int32_t leadInLength = 0;   // frames
    std::int32_t leadOutLength = 0;  // frames
};

// TestUnitReady answers.
inline constexpr int kUnitReady = 0;
inline constexpr int kUnitError = 1;
inline constexpr int kUnitNotReady = 2;

// Results of SendCommand (the transport's codes).
inline constexpr int kCommandGood = 0;
inline constexpr int kCommandFailed = 1;
inline constexpr int kCommandCheckCondition = 2;

using ModeHeader = std::array<std::uint8_t, 8>;
using BlockDescriptor = std::array<std::uint8_t, 8>;

// The recorder driver: every operation on the CD recorder passes through it.
// The four write operations return non-zero on success and 0 on failure; a
// failure the user is to see leaves a message-table text in errorText, and a
// set stop event makes them fail without a text. A driver is used by one
// thread at a time.
class CDRDriver {
public:
    explicit CDRDriver(const base::TextLookup& texts, std::string name = "BaseDriver");
    virtual ~CDRDriver();
    CDRDriver(const CDRDriver&) = delete;
    CDRDriver& operator=(const CDRDriver&) = delete;

    // The write protocol, called in this order by the write thread.
    virtual int FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop);
    virtual int WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                          const base::ManualResetEvent& stop);
    virtual int StartDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop);
    virtual int GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop);

    // Common commands.
    int TestUnitReady();                   // kUnitReady, kUnitNotReady or kUnitError
    // TestUnitReady once the unit has spun a disc up: while it answers
    // 2/04/01 (becoming ready) or 2/04/07 (operation in progress) it is asked
    // again every 200 ms, for at most 60 s or until the stop event is set.
    int TestUnitReadyWhenSpunUp(const base::ManualResetEvent* stop = nullptr);
    int LoadUnload(bool unload);           // 1 success, 0 failure; closes a pass-through handle
    int SynchronizeCache();                // command result
    int GetModePage(std::uint8_t page, std::span<std::uint8_t> buffer, ModeHeader* header,
                    BlockDescriptor* blockDescriptor);  // 0 success, 1 failure
    int SetModePage(std::span<const std::uint8_t> page, const ModeHeader& header,
                    const BlockDescriptor* blockDescriptor);  // 0 success, 1 failure
    int SetSpeed(int factor);              // 1 success, 0 failure
    int ReadSessionInfo();                 // 1 success, 0 failure; fills session()
    int ReadDiscStatus(int& blank, std::int32_t& capacity);  // 1 success, 0 failure
    int PowerCalibration();                // command result (callers ignore it)
    int ReadNextWritableAddress(std::int32_t& address);  // 1 success, 0 failure
    // 1 success, 0 failure (a refusal is logged); commandResult, when given,
    // receives the transport's result (kCommandFailed: BLANK never reached
    // the recorder).
    int Blank(bool full, int* commandResult = nullptr);

    // The transport commands pass through (not owned).
    void setTransport(device::ScsiTransport* transport) { transport_ = transport; }
    device::ScsiTransport* transport() const { return transport_; }
    // The log window for sense lines; null when no log window exists.
    void setLogWindow(base::Notifier* log) { log_ = log; }
    void setPacer(std::shared_ptr<base::Pacer> pacer);
    base::Pacer& pacer() const { return *pacer_; }
    const base::TextLookup& texts() const { return texts_; }

    const std::string& name() const { return name_; }
    const SessionGeometry& session() const { return session_; }
    // The last sense data the transport stored.
    SenseData lastSense() const;

    // Filled by the write thread before GetSessionInfo.
    WriteFlags flags;
    DriverLayout layout;
    DriverSettings settings;
    // First block after the last audio block; stored by the write thread before FinishDAO.
    std::int32_t endAddress = 0;
    // Where the write thread starts the first track; read after StartDAO.
    std::int32_t startAddress = 0;
    // Set at creation from the drive table: the model writes CD-TEXT.
    int cdTextCapable = 0;

protected:
    // The block-group write shared by both writers: WRITE(10) of the given
    // bytes, sent again every 100 ms while the recorder answers "write in
    // progress", until it is accepted, refused or the stop event is set.
    int writeBlockGroup(std::int32_t lba, const std::uint8_t* data, std::size_t bytes, std::uint16_t blocks,
                        const base::ManualResetEvent& stop);
    // Sends a command with data out, again every 100 ms while the recorder
    // answers "write in progress"; 1 when accepted, 0 when refused (the sense
    // line is logged) or when the stop event is set.
    int sendWhileBusy(const CommandBlock& command, std::span<const std::uint8_t> dataOut,
                      const base::ManualResetEvent& stop);
    // START STOP UNIT without touching the device handle.
    int sendLoadUnload(bool unload);
    // After the last write: repeats TEST UNIT READY every second while the
    // recorder answers NOT READY with 04/xx (it is still writing). Ready only
    // on GOOD; any other answer fails with its sense line in the log. Ends
    // early (Stopped) when the stop event is set; each poll calls tick.
    enum class ReadyWait { Ready, Stopped, Failed };
    template <typename Tick>
    ReadyWait waitUntilWritten(const base::ManualResetEvent& stop, Tick tick);
    // One TEST UNIT READY of that wait: true to ask again.
    bool stillWriting(ReadyWait& outcome);
    // SYNCHRONIZE CACHE that must be confirmed: true on GOOD; a CHECK
    // CONDITION leaves its sense line in the log.
    bool synchronizeCacheConfirmed();
    // The error page's text for a disc the recorder could not finish.
    int finishFailed(std::string& errorText) const;

    int send(const CommandBlock& command, std::span<const std::uint8_t> dataOut);
    int receive(const CommandBlock& command, std::span<std::uint8_t> dataIn);
    void logSense();
    void storeError(std::string& errorText, int textId) const;
    static void post(base::Notifier& notify, int id, std::int64_t wParam = 0, std::int64_t lParam = 0);

    SessionGeometry session_;

private:
    const base::TextLookup& texts_;
    std::string name_;
    device::ScsiTransport* transport_ = nullptr;
    base::Notifier* log_ = nullptr;
    std::shared_ptr<base::Pacer> pacer_;
};

template <typename Tick>
CDRDriver::ReadyWait CDRDriver::waitUntilWritten(const base::ManualResetEvent& stop, Tick tick)
{
    ReadyWait outcome = ReadyWait::Ready;
    while (stillWriting(outcome)) {
        if (stop.isSet() || pacer_->pause(std::chrono::milliseconds(1000), &stop))
            return ReadyWait::Stopped;
        tick();
    }
    return outcome;
}

} // namespace driver
