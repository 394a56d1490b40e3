#include "audio/normalize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace audio {

PeakDecision decidePeak(int smallest, int largest, const NormalizeSettings& settings)
{
    const int peak16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(std::max(std::abs(smallest), largest)));
    PeakDecision d;
    d.peak = (peak16 == 0 || peak16 == -32768) ? 32767 : peak16;
    const int low = settings.minRatio * 32767 / 100;
    const int high = settings.maxRatio * 32767 / 100;
    d.leaveUnscaled = !((peak16 < low || peak16 > high) && settings.advance);
    return d;
}

void PeakTracker::scan(std::span<const std::int16_t> samples)
{
    std::int16_t lo = static_cast<std::int16_t>(smallest);
    std::int16_t hi = static_cast<std::int16_t>(largest);
    for (std::int16_t s : samples) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    smallest = lo;
    largest = hi;
}

double normalizeGain(int normalizeRatio, int peak)
{
    return (normalizeRatio / 100.0 * 32767.0) / static_cast<double>(peak == 0 ? 32767 : peak);
}

TrackGain trackGain(const NormalizeSettings& settings, int peak, bool leaveUnscaled)
{
    TrackGain g;
    g.apply = settings.normalize && !leaveUnscaled;
    g.gain = normalizeGain(settings.normalizeRatio, peak);
    return g;
}

namespace {

std::int16_t scaled(std::int16_t s, double gain)
{
    const double v = std::min(std::max(s * gain + 0.5, -32768.0), 32767.0);
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same operations with four doubles per instruction, sixteen samples per
// round; used when the processor has AVX2.
__attribute__((target("avx2"))) std::size_t applyGainAvx2(std::int16_t* p, std::size_t n, double gain)
{
    const __m256d g = _mm256_set1_pd(gain);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d lo = _mm256_set1_pd(-32768.0);
    const __m256d hi = _mm256_set1_pd(32767.0);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a32 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        const __m256i b32 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8)));
        const __m128i quarters[4] = {_mm256_castsi256_si128(a32), _mm256_extracti128_si256(a32, 1),
                                     _mm256_castsi256_si128(b32), _mm256_extracti128_si256(b32, 1)};
        __m128i r[4];
        for (int q = 0; q < 4; ++q) {
            const __m256d d = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(quarters[q]), g), half);
            r[q] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(d, lo), hi));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packs_epi32(r[0], r[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), _mm_packs_epi32(r[2], r[3]));
    }
    return i;
}

bool haveAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace

void applyGain(std::span<std::int16_t> samples, double gain)
{
    // Clamping before the conversion gives the same result as truncating
    // first (the bounds are whole numbers); the conversion to an integer
    // truncates toward zero. The vector form does the same double-precision
    // operations, eight samples at a time.
    std::size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (haveAvx2())
        i = applyGainAvx2(samples.data(), samples.size(), gain);
#endif
#if defined(__SSE2__)
    const __m128d g = _mm_set1_pd(gain);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d lo = _mm_set1_pd(-32768.0);
    const __m128d hi = _mm_set1_pd(32767.0);
    auto scale2 = [&](__m128i v32) { // the low two 32-bit lanes
        const __m128d d = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(v32), g), half);
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(d, lo), hi));
    };
    auto scale4 = [&](__m128i v32) {
        const __m128i a = scale2(v32);
        const __m128i b = scale2(_mm_srli_si128(v32, 8));
        return _mm_unpacklo_epi64(a, b);
    };
    std::int16_t* p = samples.data();
    for (; i + 8 <= samples.size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packs_epi32(scale4(low), scale4(high)));
    }
#endif
    for (; i < samples.size(); ++i)
        samples[i] = scaled(samples[i], gain);
}

} // namespace audio
