#pragma once
#include <string>
#include <vector>

#include "base/text_lookup.h"

namespace device {

// The "Type:" list of the "CD Reader" page, indexed by "CDRomType".
std::vector<std::string> readerTypeNames(const base::TextLookup& texts);
// The "Driver:" list of the "CD Writer" page, indexed by "driver".
std::vector<std::string> driverChoiceNames(const base::TextLookup& texts);

} // namespace device
