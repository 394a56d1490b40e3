#include "device/device_entry.h"

#include <cstdio>

namespace device {

namespace {

std::string inquiryText(std::span<const std::uint8_t> inquiry, std::size_t from, std::size_t length)
{
    std::string text;
    for (std::size_t i = from; i < from + length && i < inquiry.size(); ++i) {
        if (inquiry[i] == 0)
            break;
        text.push_back(static_cast<char>(inquiry[i]));
    }
    return text;
}

} // namespace

void copyInquiryTexts(std::span<const std::uint8_t> inquiry, DeviceEntry& entry)
{
    entry.vendor = inquiryText(inquiry, 8, 8);
    entry.product = inquiryText(inquiry, 16, 16);
    entry.revision = inquiryText(inquiry, 32, 4);
}

std::string addressText(const DeviceEntry& entry)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d:%d:%d)", entry.hostAdapter, entry.target, entry.lun);
    return text;
}

std::string deviceListText(const DeviceEntry& entry)
{
    // The fields keep their padding, so the list reads as fixed-width
    // columns; a field that fills its whole width ("SONATRIX") would run into
    // the next one, so a blank separates them then.
    std::string text;
    for (const std::string& field : {entry.vendor, entry.product, addressText(entry)}) {
        if (!text.empty() && text.back() != ' ' && text.back() != '\t')
            text += ' ';
        text += field;
    }
    return text;
}

} // namespace device
