#pragma once
#include <cstddef>
#include <string_view>

#include "base/text_encoding.h"

// What the fuzz targets assert of a parser's result. A broken promise stops
// the run at once, so that libFuzzer keeps the input that broke it.

inline void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Text a parser hands on: valid UTF-8 of at most maxBytes bytes.
inline void checkText(std::string_view text, std::size_t maxBytes)
{
    check(text.size() <= maxBytes && base::isValidUtf8(text));
}
