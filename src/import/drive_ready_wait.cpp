/*
 * Tells a drive still spinning up from other not-ready states by sending TEST UNIT READY and
 * reading the fixed-format sense after CHECK CONDITION. testUnitReady sorts each answer into four
 * cases; driveSpinningUp takes one look, and waitForDrive polls through the pacer until the drive
 * is good, stops spinning up, the limit passes or cancel is set.
 */
#include "import/drive_ready_wait.h"

#include <array>

namespace cdimport {

namespace {

constexpr std::uint8_t kSenseKeyNotReady = 0x02;
constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
constexpr std::uint8_t kAscNotReady = 0x04;
constexpr std::uint8_t kAscqBecomingReady = 0x01;
constexpr std::uint8_t kAscqOperationInProgress = 0x07;
// A drive that keeps reporting UNIT ATTENTION is not spinning up.
constexpr int kMaxAttentions = 8;

enum class Answer { Good, SpinningUp, Attention, Other };

Answer testUnitReady(device::ScsiTransport& transport)
{
    // An all-zero six-byte CDB is TEST UNIT READY, opcode 00h, with no data phase.
    static constexpr std::array<std::uint8_t, 6> kTestUnitReady{};
    int result = transport.SendCommand(kTestUnitReady, {}, {});
    if (result == device::kSendGood)
        return Answer::Good;
    if (result != device::kSendCheckCondition)
        return Answer::Other;
    std::array<std::uint8_t, device::kSenseLength> sense{};
    transport.GetSense(sense);
    // Sense key in the low nibble of byte 2, ASC at byte 12, ASCQ at byte 13.
    std::uint8_t key = sense[2] & 0x0F;
    if (key == kSenseKeyUnitAttention)
        return Answer::Attention;
    bool spinning = key == kSenseKeyNotReady && sense[12] == kAscNotReady
        && (sense[13] == kAscqBecomingReady || sense[13] == kAscqOperationInProgress);
    return spinning ? Answer::SpinningUp : Answer::Other;
}

} // namespace

bool driveSpinningUp(device::ScsiTransport& transport)
{
    // Up to kMaxAttentions + 1 = 9 commands; nine UNIT ATTENTIONs in a row give false.
    for (int attentions = 0; attentions <= kMaxAttentions; ++attentions) {
        Answer answer = testUnitReady(transport);
        if (answer != Answer::Attention)
            return answer == Answer::SpinningUp;
    }
    return false;
}

DriveWait waitForDrive(device::ScsiTransport& transport, base::Pacer& pacer, const base::ManualResetEvent* cancel,
                       const std::function<void()>& onWaiting)
{
    const std::chrono::milliseconds started = pacer.now();
    bool told = false;
    int attentions = 0;
    for (;;) {
        if (cancel && cancel->isSet())
            return DriveWait::Cancelled;
        switch (testUnitReady(transport)) {
        case Answer::Good:
            return DriveWait::Ready;
        case Answer::Other:
            return DriveWait::NotReady;
        case Answer::Attention:
            // Attentions are counted over the whole wait, not only in a row; the ninth ends it as
            // NotReady.
            if (++attentions > kMaxAttentions)
                return DriveWait::NotReady;
            continue; // reported once: ask again at once
        case Answer::SpinningUp:
            break;
        }
        if (!told && onWaiting)
            onWaiting();
        told = true;
        // onWaiting runs before the limit check, so even a wait that times out on its first
        // spin-up answer has told the front end.
        if (pacer.now() - started >= kDriveReadyLimit)
            return DriveWait::TimedOut;
        // A pause that returns true was cut short by the cancel event.
        if (pacer.pause(kDriveReadyPoll, cancel))
            return DriveWait::Cancelled;
    }
}

} // namespace cdimport
