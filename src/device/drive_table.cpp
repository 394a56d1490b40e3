#include "device/drive_table.h"

#include <algorithm>
#include <span>

#include "device/drive_table_lists.h"

namespace device {

namespace {

std::string_view withoutTrailingSpace(std::string_view text)
{
    while (!text.empty()) {
        char c = text.back();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            break;
        text.remove_suffix(1);
    }
    return text;
}

bool listHolds(std::span<const std::string_view> models, std::string_view product)
{
    return std::any_of(models.begin(), models.end(),
                       [&](std::string_view model) { return withoutTrailingSpace(model) == product; });
}

} // namespace

DriveClass lookupDrive(std::string_view productIdentification)
{
    std::string_view product = withoutTrailingSpace(productIdentification);
    if (listHolds(cdTextModels(), product))
        return DriveClass::SessionAtOnceCdText;
    if (listHolds(sessionAtOnceModels(), product))
        return DriveClass::SessionAtOnce;
    if (listHolds(rawModels(), product))
        return DriveClass::Raw;
    return DriveClass::NotListed;
}

} // namespace device
