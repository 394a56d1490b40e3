#pragma once
#include <span>
#include <string_view>

// The three lists of the built-in recorder table, in lookup order.
namespace device {

std::span<const std::string_view> cdTextModels();
std::span<const std::string_view> sessionAtOnceModels();
std::span<const std::string_view> rawModels();

} // namespace device
