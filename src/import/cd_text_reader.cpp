/*
 * Reads a disc's CD-TEXT with READ TOC format 5 and decodes the 18-byte packs of the response.
 * parseCdText drops packs whose CRC fails, keeps block 0's single-byte TITLE and PERFORMER packs
 * plus the SIZE_INFO packs, and passes each text type to a TextGatherer, which joins payloads into
 * one string per track, with track 0 standing for the disc. cdTextNames then maps the track
 * numbers to 0-based row indexes.
 */
#include "import/cd_text_reader.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "encode/crc16.h"

namespace cdimport {

namespace {

constexpr std::uint8_t kReadTocOpcode = 0x43;
constexpr std::uint8_t kFormatCdText = 0x05;
constexpr std::uint8_t kPackTitle = 0x80;
constexpr std::uint8_t kPackPerformer = 0x81;
constexpr std::uint8_t kPackSizeInfo = 0x8F;
constexpr std::size_t kPayloadLength = 12;
constexpr std::size_t kSizeInfoLength = 36;
constexpr std::size_t kSizeInfoLanguage = 28; // block 0's language code
constexpr int kMaxTrack = 99;
// A text longer than this is cut while it is gathered.
constexpr std::size_t kMaxRawText = 1024;

struct Pack {
    std::uint8_t type = 0;
    int track = 0;
    int sequence = 0;
    int position = 0; // characters of the track's text placed before this pack (15: more)
    std::span<const std::uint8_t> payload;
};

bool crcMatches(std::span<const std::uint8_t> pack)
{
    // The CRC covers bytes 0–15, is stored inverted, and sits big-endian in bytes 16–17.
    const std::uint16_t expected = static_cast<std::uint16_t>(~encode::crc16(pack.first(16)));
    return base::getBe16(pack, 16) == expected;
}

// Joins the 12-byte payloads of one pack type, in sequence order, into the
// texts of consecutive tracks. After a gap in the sequence the track number
// of the next pack places the text again.
class TextGatherer {
public:
    std::map<int, std::string> gather(std::vector<Pack> packs)
    {
        // Sorted by sequence number so that payloads are joined in disc order. stable_sort keeps
        // arrival order for equal numbers.
        std::stable_sort(packs.begin(), packs.end(),
                         [](const Pack& a, const Pack& b) { return a.sequence < b.sequence; });
        int expected = -1;
        for (const Pack& pack : packs) {
            // Restarts at a gap in the sequence, where a pack was dropped, or at a pack that
            // starts a text. With sequences 0, 1, 3, pack 3 is placed by its own track number, and
            // if its position is nonzero, its bytes up to the first NUL are skipped.
            if (pack.sequence != expected || pack.position == 0)
                startAt(pack);
            expected = pack.sequence + 1;
            for (std::uint8_t byte : pack.payload)
                take(byte);
        }
        // texts_ is moved out, so each gatherer serves a single gather() call.
        return std::move(texts_);
    }

private:
    void startAt(const Pack& pack)
    {
        track_ = pack.track;
        current_.clear();
        // The beginning of the text lies in a pack that is missing.
        skipping_ = pack.position != 0;
    }

    void take(std::uint8_t byte)
    {
        // A non-NUL byte extends the current text; a NUL ends it.
        if (byte != 0) {
            // Bytes past kMaxRawText are dropped, but the text still ends only at its NUL.
            if (!skipping_ && current_.size() < kMaxRawText)
                current_ += static_cast<char>(byte);
            return;
        }
        // A text whose start was lost is discarded rather than stored in part.
        if (!skipping_)
            commit();
        current_.clear();
        skipping_ = false;
        // Each NUL moves on to the next track. A payload "AB\0CD\0…" starting at track 1 gives
        // track 1 "AB" and track 2 "CD".
        ++track_;
    }

    void commit()
    {
        // Empty texts, such as the NUL padding after the last text, and track numbers above 99
        // store nothing.
        if (track_ > kMaxTrack || current_.empty())
            return;
        if (current_ == "\t" || current_ == "\t\t") {
            // A TAB text copies the previous track's stored text, and stores nothing when that
            // track has none.
            auto previous = texts_.find(track_ - 1);
            if (previous != texts_.end())
                texts_[track_] = previous->second;
            return;
        }
        // Converted from ISO 8859-1 to UTF-8 first, then cut to kMaxNameBytes.
        texts_[track_] = base::cutUtf8(base::latin1ToUtf8(current_), kMaxNameBytes);
    }

    std::map<int, std::string> texts_;
    std::string current_;
    int track_ = 0;
    bool skipping_ = false;
};

} // namespace

std::optional<std::vector<std::uint8_t>> readCdTextResponse(device::ScsiTransport& transport)
{
    // A 10-byte CDB: the opcode, the format in byte 2, and the allocation length big-endian in
    // bytes 7–8.
    std::array<std::uint8_t, 10> cdb{kReadTocOpcode, 0, kFormatCdText};
    base::putBe16(cdb, 7, kCdTextResponseLength);
    std::vector<std::uint8_t> response(kCdTextResponseLength, 0);
    // No data is sent; the reply fills response. Any status other than kSendGood gives nullopt.
    if (transport.SendCommand(cdb, {}, response) != device::kSendGood)
        return std::nullopt;
    return response;
}

CdText parseCdText(std::span<const std::uint8_t> response)
{
    CdText text;
    if (response.size() < 4)
        return text;
    // The header's data length excludes its own two bytes, hence the +2. It is capped at the
    // received size. A data length of 38 gives 40 bytes, and (40 − 4) / 18 = 2 packs.
    const std::size_t length = std::min<std::size_t>(response.size(), std::size_t{base::getBe16(response, 0)} + 2);
    // A partial pack at the end is not read.
    const std::size_t count = length < 4 ? 0 : (length - 4) / kCdTextPackLength;

    std::vector<Pack> titles, performers;
    std::array<std::uint8_t, kSizeInfoLength> sizeInfo{};
    std::array<bool, 3> sizeInfoSeen{};
    for (std::size_t i = 0; i < count; ++i) {
        auto bytes = response.subspan(4 + i * kCdTextPackLength, kCdTextPackLength);
        if (!crcMatches(bytes)) {
            ++text.badPacks;
            continue;
        }
        // Byte 1 bit 7 is the extension flag. Byte 3 holds the double-byte flag in bit 7, the
        // block number in bits 4–6 and the character position in bits 0–3.
        const bool extension = (bytes[1] & 0x80) != 0;
        const bool doubleByte = (bytes[3] & 0x80) != 0;
        const int block = bytes[3] >> 4 & 0x07;
        if (block != 0 || extension || doubleByte)
            continue;
        Pack pack{bytes[0], bytes[1] & 0x7F, bytes[2], bytes[3] & 0x0F, bytes.subspan(4, kPayloadLength)};
        if (pack.type == kPackTitle) {
            titles.push_back(pack);
        } else if (pack.type == kPackPerformer) {
            performers.push_back(pack);
        } else if (pack.type == kPackSizeInfo && pack.track < 3) {
            std::copy(pack.payload.begin(), pack.payload.end(),
                      sizeInfo.begin() + static_cast<std::ptrdiff_t>(pack.track) * kPayloadLength);
            sizeInfoSeen[static_cast<std::size_t>(pack.track)] = true;
        }
    }
    // Byte 28 lies in the third SIZE_INFO pack (2 × 12 + 4), so the language is taken only once
    // that pack was seen.
    if (sizeInfoSeen[2])
        text.language = sizeInfo[kSizeInfoLanguage];

    std::map<int, std::string> titleTexts = TextGatherer().gather(std::move(titles));
    std::map<int, std::string> performerTexts = TextGatherer().gather(std::move(performers));
    // Track 0's TITLE is the album title and is taken out of the track map. Of the PERFORMER
    // texts, only track 0's is kept.
    if (auto disc = titleTexts.find(0); disc != titleTexts.end()) {
        text.albumTitle = disc->second;
        titleTexts.erase(disc);
    }
    if (auto disc = performerTexts.find(0); disc != performerTexts.end())
        text.performer = disc->second;
    text.trackTitles = std::move(titleTexts);
    return text;
}

DiscNames cdTextNames(const CdText& text, int firstTrack)
{
    DiscNames names;
    names.artist = text.performer;
    names.album = text.albumTitle;
    // Tracks below firstTrack are dropped. With firstTrack 1, track 1 becomes index 0.
    for (const auto& [track, title] : text.trackTitles)
        if (track >= firstTrack)
            names.trackTitles.emplace(track - firstTrack, title);
    return names;
}

} // namespace cdimport
