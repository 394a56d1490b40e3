#include "audio/tpdf_dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The peak scan and the producer read a file in pieces of different sizes:
// a sample's noise must not depend on where a piece ends.
TEST(TpdfDither, TheNoiseOfASampleDoesNotDependOnHowTheCallsSplitTheSamples)
{
    std::vector<float> in(1001);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(0.7 * std::sin(0.05 * static_cast<double>(i)) + 1e-6);
    std::vector<std::int16_t> whole(in.size());
    audio::TpdfDither(42).reduce(in, whole);

    std::vector<std::int16_t> pieces(in.size());
    audio::TpdfDither dither(42);
    std::size_t at = 0;
    for (const std::size_t size : {1u, 2u, 333u, 600u, 65u}) {
        dither.reduce(std::span<const float>(in).subspan(at, size), std::span<std::int16_t>(pieces).subspan(at, size));
        at += size;
    }
    ASSERT_EQ(at, in.size());
    EXPECT_EQ(pieces, whole);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_LE(std::abs(whole[i] - std::lround(in[i] * 32768.0)), 1) << i;
}

} // namespace
