#include "encode/pq_channel_encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "encode/cue_sheet.h"
#include "disc/cd_audio.h"

namespace encode {

namespace {

// Lead-in addresses count back from 100 minutes (plus the 2-second offset of
// block 0), so that they are negative.
constexpr std::int32_t kLeadInAddressBase = 100 * disc::Msf::kFramesPerMinute + disc::kPregapFrames;
constexpr int kTocRepeats = 3;
constexpr int kCodeInterval = 90;
constexpr int kIsrcOffset = 50;
constexpr int kLeadOutFlagPeriod = 38;

std::uint8_t digitOf(std::uint8_t ascii) { return ascii >= '0' && ascii <= '9' ? ascii - '0' : 0; }

} // namespace

PQChannelEncoder::PQChannelEncoder() = default;
PQChannelEncoder::~PQChannelEncoder() = default;

std::size_t PQChannelEncoder::subcodeLength() const { return ready_ ? position_->dataLength() : 0; }

bool PQChannelEncoder::fail(const char* format, int entry)
{
    char text[128];
    std::snprintf(text, sizeof text, format, entry);
    diagnostic_ = text;
    return false;
}

int PQChannelEncoder::setCueSheet(const SubcodeFrame& prototype, std::uint8_t discType,
                                  std::span<const std::uint8_t> cueSheet, disc::Msf leadInStart)
{
    ready_ = false;
    diagnostic_.clear();
    switch (discType) {
    case 0x00: discType_ = 0; break;
    case 0x10: discType_ = 10; break;
    case 0x20: discType_ = 20; break;
    default: fail("Illegal disc type."); return kSetUpFailed;
    }
    if (cueSheet.size() % kCueEntryBytes != 0) {
        fail("Illegal cue sheet length.");
        return kSetUpFailed;
    }
    entryCount_ = cueSheet.size() / kCueEntryBytes;
    entries_.assign(entryCount_ + 1, CueEntry{});
    for (std::size_t i = 0; i < entryCount_; ++i) {
        const std::uint8_t* b = &cueSheet[i * kCueEntryBytes];
        entries_[i] = CueEntry{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
    }
    catalog_ = prototype.makeOfType(SubcodeType::CATALOG);
    isrc_ = prototype.makeOfType(SubcodeType::ISRC);
    position_ = prototype.makeOfType(SubcodeType::POSITION);
    catalogActive_ = false;
    if (!checkCueSheet())
        return kSetUpFailed;
    makeTocObjects();
    if (tocObjects_.empty()) {
        fail("Cue sheet contains no data track.");
        return kSetUpFailed;
    }

    absolute_ = leadInStart.lba() - kLeadInAddressBase;
    relative_ = 0;
    tocCursor_ = 0;
    tocRepeat_ = 0;
    catalogPending_ = isrcPending_ = isrcActive_ = false;
    const std::size_t afterLeadIn = nextPositionEntry(current_);
    nextTransition_ = afterLeadIn == kNone ? 0 : entries_[afterLeadIn].time() - disc::kPregapFrames;
    const std::size_t firstStart = findIndex1(firstTrack_, 0);
    nextTrackStart_ = (firstStart == kNone ? leadOutStart_ : entries_[firstStart].time()) - disc::kPregapFrames;
    ready_ = true;
    return 0;
}

bool PQChannelEncoder::checkCueSheet()
{
    bool leadInFound = false;
    bool trackFound = false;
    bool catalogFirst = false;
    bool previousTimeKnown = false;
    std::int32_t previousTime = 0;
    leadOutStart_ = 0;
    for (std::size_t i = 0; i < entryCount_; ++i) {
        const CueEntry& e = entries_[i];
        const int at = static_cast<int>(i);
        switch (e.adr()) {
        case kCueAdrPosition:
            if (e.min > 99 || e.sec > 59 || e.frame > 74)
                return fail("Illegal time field value at cue sheet entry: %d", at);
            if (e.tno == 0) {
                if (!(i == 0 || (i == 2 && catalogFirst)))
                    return fail("Illegal track number at cue sheet entry: %d", at);
                current_ = i;
                leadInFound = true;
            } else if (e.tno == kCueLeadOutTrack) {
                if (i != entryCount_ - 1)
                    return fail("Illegal track number at cue sheet entry: %d", at);
                leadOutStart_ = e.time();
                leadOutCtl_ = e.ctl();
            } else if (e.tno > 99) {
                return fail("Illegal track number at cue sheet entry: %d", at);
            } else {
                if (trackFound && e.tno != lastTrack_ && e.tno != lastTrack_ + 1)
                    return fail("Wrong track number sequence at cue sheet entry: %d", at);
                if (!trackFound) {
                    firstTrack_ = e.tno;
                    firstTrackCtl_ = e.ctl();
                    trackFound = true;
                }
                lastTrack_ = e.tno;
                lastTrackCtl_ = e.ctl();
            }
            if (e.tno != 0) {
                if (previousTimeKnown && e.time() <= previousTime)
                    return fail("Time field does not increase at cue sheet entry: %d", at);
                previousTime = e.time();
                previousTimeKnown = true;
            }
            break;
        case kCueAdrCatalog: {
            if (i != 0)
                return fail("Catalog number must be first cue sheet entry.");
            const CueEntry& second = entries_[i + 1];
            if (second.adr() != kCueAdrCatalog)
                return fail("Missing second catalog number entry.");
            const std::uint8_t digits[13] = {e.tno,      e.index,     e.dataForm,   e.scms,     e.min,
                                             e.sec,      e.frame,     second.tno,   second.index, second.dataForm,
                                             second.scms, second.min, second.sec};
            catalog_->setCatalog(std::string(digits, digits + 13));
            catalogActive_ = true;
            catalogFirst = true;
            ++i;
            break;
        }
        case kCueAdrIsrc:
            if (entries_[i + 1].adr() != kCueAdrIsrc)
                return fail("Missing second ISRC code entry.");
            ++i;
            break;
        default: return fail("Illegal adr field at cue sheet entry: %d.", at);
        }
    }
    if (!leadInFound)
        return fail("Cue sheet contains no lead-in entry.");
    if (leadOutStart_ == 0)
        return fail("Cue sheet contains no lead-out entry.");
    if (!trackFound)
        return fail("Cue sheet contains no data track.");
    return true;
}

void PQChannelEncoder::makeTocObjects()
{
    tocObjects_.clear();
    const auto trackPoints = static_cast<std::size_t>(lastTrack_ - firstTrack_ + 1);
    for (std::size_t i = current_; i < entryCount_ && tocObjects_.size() < trackPoints; ++i) {
        const CueEntry& e = entries_[i];
        if (e.adr() != kCueAdrPosition || e.tno < 1 || e.tno > 99 || e.index != 1)
            continue;
        auto point = position_->makeOfType(SubcodeType::LEAD_IN_TOC);
        point->setCtl(e.ctl());
        point->setTrackNumber(0);
        point->setPoint(e.tno);
        point->setPmin(e.min);
        point->setPsec(e.sec);
        point->setPframe(e.frame);
        tocObjects_.push_back(std::move(point));
    }
    if (tocObjects_.empty())
        return;
    const disc::Msf leadOut(leadOutStart_);
    const struct {
        int point, ctl, pmin, psec, pframe;
    } extra[] = {
        {0xA0, firstTrackCtl_, firstTrack_, discType_, 0},
        {0xA1, lastTrackCtl_, lastTrack_, 0, 0},
        {0xA2, leadOutCtl_, leadOut.minutes(), leadOut.seconds(), leadOut.frames()},
    };
    for (const auto& x : extra) {
        auto point = position_->makeOfType(SubcodeType::LEAD_IN_TOC);
        point->setCtl(x.ctl);
        point->setTrackNumber(0);
        point->setPoint(x.point);
        point->setPmin(x.pmin);
        point->setPsec(x.psec);
        point->setPframe(x.pframe);
        tocObjects_.push_back(std::move(point));
    }
}

std::size_t PQChannelEncoder::nextPositionEntry(std::size_t after) const
{
    for (std::size_t i = after + 1; i < entryCount_; ++i)
        if (entries_[i].adr() == kCueAdrPosition)
            return i;
    return kNone;
}

std::size_t PQChannelEncoder::findIndex1(int track, std::size_t from) const
{
    for (std::size_t i = from; i < entryCount_; ++i)
        if (entries_[i].adr() == kCueAdrPosition && entries_[i].tno == track && entries_[i].index == 1)
            return i;
    return kNone;
}

void PQChannelEncoder::loadIsrc(std::size_t first)
{
    const CueEntry& a = entries_[first];
    const CueEntry& b = entries_[first + 1];
    disc::Isrc code;
    code.country = {static_cast<char>(a.index), static_cast<char>(a.dataForm)};
    code.owner = {static_cast<char>(a.scms), static_cast<char>(a.min), static_cast<char>(a.sec)};
    code.year = {digitOf(a.frame), digitOf(b.index)};
    code.serial = {digitOf(b.dataForm), digitOf(b.scms), digitOf(b.min), digitOf(b.sec), digitOf(b.frame)};
    isrc_->setIsrc(code);
}

void PQChannelEncoder::transition()
{
    const std::size_t at = nextPositionEntry(current_);
    if (at == kNone)
        return;
    const CueEntry& e = entries_[at];
    if (e.tno != entries_[current_].tno) {
        isrcActive_ = false;
        for (std::size_t i = current_ + 1; i < entryCount_; ++i) {
            if (entries_[i].adr() != kCueAdrIsrc)
                continue;
            if (entries_[i].tno == e.tno) {
                loadIsrc(i);
                isrcActive_ = true;
            }
            break;
        }
        isrcPending_ = false;
        relative_ = 0;
        if (e.index == 0) {
            const std::size_t start = findIndex1(e.tno, at);
            if (start != kNone)
                relative_ = e.time() - entries_[start].time();
        }
    }
    current_ = at;
    position_->setCtl(e.ctl());
    position_->setTrackNumber(e.tno);
    position_->setIndex(e.index);
    if (catalogActive_)
        catalog_->setCtl(e.ctl());
    if (isrcActive_)
        isrc_->setCtl(e.ctl());
    if (e.tno == kCueLeadOutTrack)
        return;
    const std::size_t following = nextPositionEntry(at);
    if (following != kNone)
        nextTransition_ = entries_[following].time() - disc::kPregapFrames;
    if (e.index == 1) {
        const std::size_t nextStart = e.tno == lastTrack_ ? kNone : findIndex1(e.tno + 1, at);
        nextTrackStart_ = (nextStart == kNone ? leadOutStart_ : entries_[nextStart].time()) - disc::kPregapFrames;
    }
}

bool PQChannelEncoder::pFlag() const
{
    if (relative_ < 1)
        return true;
    if (nextTrackStart_ - disc::kPregapFrames <= absolute_ && absolute_ <= nextTrackStart_)
        return true;
    if (absolute_ < leadOutStart_)
        return false;
    return (relative_ - disc::kPregapFrames) % kLeadOutFlagPeriod < kLeadOutFlagPeriod / 2;
}

SubcodeFrame* PQChannelEncoder::chooseProgramObject(bool transitionBlock)
{
    SubcodeFrame* chosen = nullptr;
    const int phase = absolute_ % kCodeInterval;
    const disc::Msf discTime(absolute_ + disc::kPregapFrames);
    if (catalogActive_ && (catalogPending_ || phase == 0)) {
        if (transitionBlock) {
            catalogPending_ = true;
        } else {
            catalogPending_ = false;
            catalog_->setAframe(discTime.frames());
            chosen = catalog_.get();
        }
    }
    if (isrcActive_ && (isrcPending_ || phase == kIsrcOffset || phase == kIsrcOffset - kCodeInterval)) {
        if (transitionBlock) {
            isrcPending_ = true;
        } else {
            isrcPending_ = false;
            isrc_->setAframe(discTime.frames());
            chosen = isrc_.get();
        }
    }
    if (!chosen) {
        const disc::Msf relative(std::abs(relative_));
        position_->setMin(relative.minutes());
        position_->setSec(relative.seconds());
        position_->setFrame(relative.frames());
        position_->setAmin(discTime.minutes());
        position_->setAsec(discTime.seconds());
        position_->setAframe(discTime.frames());
        chosen = position_.get();
    }
    chosen->setPFlag(pFlag());
    return chosen;
}

const SubcodeFrame& PQChannelEncoder::encodeSubcode(std::int32_t address)
{
    bool transitionBlock = false;
    if (address == nextTransition_) {
        transition();
        transitionBlock = true;
    }
    SubcodeFrame* chosen = nullptr;
    if (entries_[current_].tno == 0) {
        chosen = tocObjects_[tocCursor_].get();
        const disc::Msf running(relative_);
        chosen->setMin(running.minutes());
        chosen->setSec(running.seconds());
        chosen->setFrame(running.frames());
        if (++tocRepeat_ == kTocRepeats) {
            tocRepeat_ = 0;
            tocCursor_ = (tocCursor_ + 1) % tocObjects_.size();
        }
    } else {
        chosen = chooseProgramObject(transitionBlock);
    }
    ++absolute_;
    ++relative_;
    chosen->computeQCrc();
    return *chosen;
}

std::size_t PQChannelEncoder::encode(std::int32_t firstBlock, std::span<const std::uint8_t> audio,
                                     std::size_t blockCount, std::span<std::uint8_t> output)
{
    // The counters run with the block addresses; a block out of order would get
    // another block's sub-channel, so it is refused.
    if (!ready_ || firstBlock != absolute_)
        return 0;
    const std::size_t size = blockSize();
    std::size_t count = std::min({blockCount, audio.size() / disc::kFrameBytes, output.size() / size});
    std::uint8_t* out = output.data();
    const std::uint8_t* in = audio.data();
    for (std::size_t i = 0; i < count; ++i, out += size, in += disc::kFrameBytes) {
        const SubcodeFrame& subcode = encodeSubcode(firstBlock + static_cast<std::int32_t>(i));
        std::memcpy(out, in, disc::kFrameBytes);
        std::memcpy(out + disc::kFrameBytes, subcode.data().data(), subcode.dataLength());
    }
    return count;
}

} // namespace encode
