/*
 * Builds the SCSI results the drive returns: GOOD with a byte count, CHECK CONDITION with
 * fixed-format sense, and data-in replies cut to the allocation length. formatSense turns a sense
 * triple into text for reports.
 */
#include "vdrive/sense.h"

#include <algorithm>
#include <cstdio>

namespace vdrive {

base::ScsiResult goodResult(std::size_t transferred)
{
    base::ScsiResult result;
    result.status = base::kStatusGood;
    result.transferred = transferred;
    return result;
}

base::ScsiResult checkCondition(Sense sense)
{
    base::ScsiResult result;
    result.status = base::kStatusCheckCondition;
    result.sense.fill(0);
    result.sense[0] = 0x70; // current error, fixed format
    result.sense[2] = sense.key & 0x0F;
    result.sense[7] = 10;   // additional sense length: bytes 8-17
    result.sense[12] = sense.asc;
    result.sense[13] = sense.ascq;
    result.senseLength = 18;
    return result;
}

base::ScsiResult replyData(std::span<const std::uint8_t> data, std::size_t allocation, std::span<std::uint8_t> buffer)
{
    // The reply is cut to the allocation length before the buffer is checked, so a short buffer
    // fails only when it cannot hold even that. For example, 24 bytes of data with an allocation
    // of 8 need only 8 bytes of buffer.
    std::size_t n = std::min(data.size(), allocation);
    if (buffer.size() < n)
        return checkCondition(sense::kInvalidFieldInCdb);
    std::copy_n(data.begin(), n, buffer.begin());
    return goodResult(n);
}

std::string formatSense(Sense sense)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X/%02X", sense.key, sense.asc, sense.ascq);
    return text;
}

} // namespace vdrive
