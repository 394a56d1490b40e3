#include "device/standin_drive.h"

#include <algorithm>
#include <cstring>

namespace devicetest {

namespace {

void padded(std::array<std::uint8_t, 96>& data, std::size_t at, std::size_t length, const std::string& text)
{
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), length, ' ');
    std::copy_n(text.begin(), std::min(length, text.size()), data.begin() + static_cast<std::ptrdiff_t>(at));
}

base::ScsiResult checkCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq, std::size_t length = 18)
{
    base::ScsiResult r;
    r.status = base::kStatusCheckCondition;
    r.sense = senseBytes(key, asc, ascq);
    r.senseLength = length;
    return r;
}

base::ScsiResult good(std::size_t transferred)
{
    base::ScsiResult r;
    r.transferred = transferred;
    return r;
}

} // namespace

std::array<std::uint8_t, 18> senseBytes(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
{
    std::array<std::uint8_t, 18> s{};
    s[0] = 0x70;
    s[2] = key;
    s[7] = 10;
    s[12] = asc;
    s[13] = ascq;
    return s;
}

StandInDrive::StandInDrive(std::string vendor, std::string product, std::string revision, bool writer)
    : writer_(writer)
{
    inquiry_[0] = 0x05;
    inquiry_[2] = 0x05;
    inquiry_[4] = 91;
    padded(inquiry_, 8, 8, vendor);
    padded(inquiry_, 16, 16, product);
    padded(inquiry_, 32, 4, revision);
}

base::ScsiResult StandInDrive::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                                         std::span<std::uint8_t> buffer)
{
    cdbs.emplace_back(cdb.begin(), cdb.end());
    if (!checkConditions.empty()) {
        std::size_t length = checkConditions.front();
        checkConditions.erase(checkConditions.begin());
        return checkCondition(0x02, 0x3A, 0x00, length);
    }
    auto fill = [&](std::span<const std::uint8_t> data) {
        std::size_t n = std::min(data.size(), buffer.size());
        std::copy_n(data.begin(), n, buffer.begin());
        return good(n);
    };
    switch (cdb[0]) {
    case 0x00:
        return good(0);
    case 0x12:
        return fill(inquiry_);
    case 0x5A: {
        if ((cdb[2] & 0x3F) != 0x2A)
            return checkCondition(0x05, 0x24, 0x00);
        std::array<std::uint8_t, 8 + 22> reply{};
        reply[1] = static_cast<std::uint8_t>(reply.size() - 2);
        reply[8] = 0x2A;
        reply[9] = 20;
        reply[8 + 2] = 0x03;
        reply[8 + 3] = writer_ ? 0x01 : 0x00;
        return fill(reply);
    }
    case 0x43: {
        // Two audio tracks at LBA 0 and 1000, lead-out at 2000.
        bool msf = cdb[1] & 0x02;
        std::vector<std::uint8_t> reply(4 + 3 * 8, 0);
        reply[1] = static_cast<std::uint8_t>(reply.size() - 2);
        reply[2] = 1;
        reply[3] = 2;
        const std::uint32_t starts[3] = {0, 1000, 2000};
        const std::uint8_t numbers[3] = {1, 2, 0xAA};
        for (int i = 0; i < 3; ++i) {
            std::uint8_t* d = reply.data() + 4 + 8 * i;
            d[1] = 0x10;
            d[2] = numbers[i];
            std::uint32_t lba = starts[i];
            if (msf) {
                std::uint32_t f = lba + 150;
                d[5] = static_cast<std::uint8_t>(f / 4500);
                d[6] = static_cast<std::uint8_t>(f / 75 % 60);
                d[7] = static_cast<std::uint8_t>(f % 75);
            } else {
                d[4] = static_cast<std::uint8_t>(lba >> 24);
                d[5] = static_cast<std::uint8_t>(lba >> 16);
                d[6] = static_cast<std::uint8_t>(lba >> 8);
                d[7] = static_cast<std::uint8_t>(lba);
            }
        }
        return fill(reply);
    }
    case 0xBE: case 0x28: case 0xD4: case 0xD8:
        if (direction != base::DataDirection::In)
            return checkCondition(0x05, 0x24, 0x00);
        std::fill(buffer.begin(), buffer.end(), audioByte);
        return good(buffer.size());
    case 0x1B:
        if (cdb[4] & 0x02)
            trayOpen = !(cdb[4] & 0x01);
        return good(0);
    case 0xA5:
        return good(0);
    default:
        return checkCondition(0x05, 0x20, 0x00);
    }
}

} // namespace devicetest
