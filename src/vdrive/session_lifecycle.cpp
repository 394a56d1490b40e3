// Opening, completing, failing and abandoning write sessions, their reports
// and the lock that keeps other processes out meanwhile.
#include <chrono>
#include <ctime>
#include <system_error>
#include <utility>

#include "vdrive/drive_core.h"
#include "vdrive/image_sink.h"
#include "vdrive/raw_session.h"

namespace vdrive {

namespace {

// Limits how many refusals queue while no report is open. From the 65th on, refusals are still
// answered but left out of the next report.
constexpr std::size_t kMaxPendingRefusals = 64;

std::string replaceAll(std::string text, const std::string& token, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains the token is not
    // replaced again. For example, replacing "{n}" with "{n}x" still ends.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

std::string timeText(const char* format)
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string fileSafe(const std::string& name)
{
    std::string out;
    for (char c : name)
        out.push_back(c == '/' || c == '\\' || c == ':' ? '_' : c);
    return out;
}

bool anyExists(const std::filesystem::path& base)
{
    std::error_code ec;
    // A base counts as free only when none of the files a session may leave under it exists,
    // including a partly written .bin.part.
    for (const char* extension : {".bin", ".cue", ".report", ".bin.part", ".cdt", ".sub"}) {
        auto p = base;
        p += extension;
        if (std::filesystem::exists(p, ec))
            return true;
    }
    return false;
}

} // namespace

std::filesystem::path DriveCore::reserveImageBase()
{
    std::string pattern = config_.namePattern;
    // Without "{n}" every session would get the same name, so a counter is appended:
    // "{drive}-{date}" becomes "{drive}-{date}-{n}".
    if (pattern.find("{n}") == std::string::npos)
        pattern += "-{n}";
    std::string drive = fileSafe(config_.name);
    for (char& c : drive)
        if (c == ' ')
            c = '_';
    pattern = replaceAll(pattern, "{drive}", drive);
    pattern = replaceAll(pattern, "{date}", timeText("%Y%m%d"));
    pattern = replaceAll(pattern, "{time}", timeText("%H%M%S"));
    // Counters start at 1 and are zero-padded to three digits. For example, with ...-001 and
    // ...-002 taken, the base ends in 003.
    for (int n = 1;; ++n) {
        std::string number = std::to_string(n);
        if (number.size() < 3)
            number.insert(0, 3 - number.size(), '0');
        auto base = config_.imageFolder / fileSafe(replaceAll(pattern, "{n}", number));
        if (!anyExists(base))
            return base;
    }
}

void DriveCore::armSessionFaults()
{
    busyCueLeft_ = config_.faults.busyCueSheet;
    busyWriteLeft_ = config_.faults.busyWrite;
}

bool DriveCore::fires(Repeat repeat, bool& spent)
{
    if (repeat == Repeat::Always)
        return true;
    // A Once fault fires on the first call, which also sets spent; later calls return false.
    // Always ignores spent.
    return !std::exchange(spent, true);
}

bool DriveCore::takeSessionLock()
{
    if (!lock_.acquire())
        return false;
    // The drive as the last session left it, and the end of a session whose
    // process went away.
    reloadIfChanged();
    // A state file that still names an open session report is passed to recoverAbandonedSession
    // before this process starts its own session.
    auto state = readStateFile(config_.stateFile());
    if (state && !state->openSessionReport.empty())
        recoverAbandonedSession(*state);
    foreignSession_ = false;
    return true;
}

void DriveCore::openReport()
{
    report_ = SessionReport{};
    // Refusals and busy answers gathered before the session move into the new report, and the
    // exchange resets the pending busy count to zero.
    report_->refusals = std::move(pendingRefusals_);
    pendingRefusals_.clear();
    report_->busyAnswers = std::exchange(pendingBusyAnswers_, 0);
    // The image base is reserved here, so the .report file and the later image files share one
    // name.
    imageBase_ = reserveImageBase();
    reportFile_ = imageBase_;
    reportFile_ += ".report";
}

void DriveCore::saveReport()
{
    if (!report_)
        return;
    SessionReport& r = *report_;
    // Write parameters are read at each save, so every save shows the settings current at that
    // moment.
    r.writeType = writeType();
    r.dataBlockType = dataBlockType();
    r.testWrite = testWrite();
    r.underrunProtection = underrunProtection();
    r.speed = effectiveSpeed();
    r.writeOffset = config_.writeOffset;
    if (session_)
        session_->fillReport(r);
    if (pacer_)
        r.underrunsAvoided = pacer_->underrunsAvoided();
    writeReport(reportFile_, r);
}

base::ScsiResult DriveCore::refuseWrite(std::string command, Sense sense, std::string reason)
{
    Refusal refusal{std::move(command), sense, std::move(reason)};
    if (report_) {
        report_->refusals.push_back(std::move(refusal));
        saveReport();
    } else if (pendingRefusals_.size() < kMaxPendingRefusals) {
        pendingRefusals_.push_back(std::move(refusal));
    }
    return refuse(sense);
}

base::ScsiResult DriveCore::refuseStart(std::string command, Sense sense, std::string reason)
{
    // A refused start opens a report only to record the refusal. closeReport then ends it at once
    // as "refused" and releases the lock.
    if (!report_)
        openReport();
    report_->refusals.push_back(Refusal{std::move(command), sense, std::move(reason)});
    closeReport("refused");
    return refuse(sense);
}

bool DriveCore::beginSession(bool withSubchannel)
{
    // A test write opens no image sink, so nothing reaches disk; only the pacer is created.
    if (!testWrite()) {
        RecordingFlaws flaws;
        flaws.writeOffsetSamples = config_.writeOffset;
        const auto& fault = config_.faults.corruptWrite;
        // The corrupt-block flaw is armed unless it is a once-only flaw that has already been
        // spent.
        if (fault && (fault->repeat == Repeat::Always || !spent_.corruptWrite))
            flaws.corruptBlock = fault->lba;
        sink_ = ImageSink::open(imageBase_, withSubchannel, environment_.syncFile, flaws);
        if (!sink_)
            return false;
    }
    pacer_ = std::make_unique<WritePacer>(effectiveSpeed(), config_.bufferBytes, *environment_.clock);
    return true;
}

void DriveCore::startSession(std::unique_ptr<WriteSession> session)
{
    session_ = std::move(session);
    saveReport();
    persist(); // the state file now names the open session
}

bool DriveCore::completeSession()
{
    DiscLayout layout = session_->layout();
    std::optional<DiscImage> written;
    if (sink_) {
        // commit returns the .cue path on success. When it returns nothing, written stays empty,
        // and the session counts as recorded only if it was a test write.
        auto cue = sink_->commit(layout, session_->cdTextPacks());
        if (cue) {
            // A flaw shown once is spent by the first disc that holds its block.
            const auto& fault = config_.faults.corruptWrite;
            // The once-only flaw is spent only if its LBA lies inside the committed program area.
            // For example, with a lead-out at 20000, LBA 25000 stays armed.
            if (fault && fault->lba >= 0 && fault->lba < layout.leadOut)
                spent_.corruptWrite = true;
            DiscImage image;
            image.layout = layout;
            image.cueFile = *cue;
            image.binFile = imageBase_;
            image.binFile += ".bin";
            written = image;
            report_->image = *cue;
            lastImage_ = *cue;
        }
    }
    session_->fillReport(*report_);
    if (writeType() == 2)
        report_->leadOutBlocks = RawSession::kLeadOutBlocks; // the drive writes it itself
    bool recorded = testWrite() || written.has_value();
    afterRealWrite(recorded, written);
    // A real write whose image could not be committed is reported as a write error on SYNCHRONIZE
    // CACHE, and the report closes as "failed".
    if (!recorded)
        report_->refusals.push_back(Refusal{"SYNCHRONIZE CACHE", sense::kWriteError, "the image could not be recorded"});
    closeReport(recorded ? "completed" : "failed");
    // Arms the post-session busy countdown. Its sense is NOT READY 04 with the configured ASCQ, or
    // 08 when none is set.
    busyLeft_ = config_.faults.busyAfterLeadOut;
    busySense_ = Sense{0x2, 0x04, static_cast<std::uint8_t>(config_.faults.busyAscq.value_or(0x08))};
    return recorded;
}

base::ScsiResult DriveCore::failSession(Sense sense, const std::string& reason, std::string command)
{
    // Requires an open report, because report_ is dereferenced without a check.
    report_->refusals.push_back(Refusal{std::move(command), sense, reason});
    endSession("failed");
    return refuse(sense);
}

void DriveCore::endSession(const std::string& outcome)
{
    if (session_) {
        session_->fillReport(*report_);
        // A session that never wrote a block leaves the medium as it was. One that started changes
        // it through afterRealWrite.
        if (session_->started())
            afterRealWrite(false, std::nullopt);
    }
    closeReport(outcome);
}

void DriveCore::abandonSession(const std::string& why)
{
    // With no report open there is no session to abandon, so the call does nothing.
    if (!report_)
        return;
    report_->refusals.push_back(Refusal{"(session end)", sense::kNoSense, why});
    endSession("abandoned");
}

// What the medium becomes after a session that reached the disc (nothing
// changes after a test write).
void DriveCore::afterRealWrite(bool completed, const std::optional<DiscImage>& written)
{
    if (testWrite())
        return;
    // The written disc stays in the drive, readable, until the tray opens;
    // an image recorder swaps in its fresh blank only then.
    bool rewritable = isRewritableKind(medium_.kind);
    // Only a completed session with a committed image becomes a written disc. Every other ending
    // of a real write leaves a spoiled disc with no image. CD-R and CD-RW keep their own kinds
    // either way.
    if (completed && written)
        setMedium(Medium{rewritable ? MediumKind::WrittenCdRw : MediumKind::WrittenCdR, written});
    else
        setMedium(Medium{rewritable ? MediumKind::SpoiledCdRw : MediumKind::SpoiledCdR, std::nullopt});
}

void DriveCore::closeReport(const std::string& outcome)
{
    // A sink whose image was never committed (the report image is still empty) is discarded before
    // it is released.
    if (sink_ && report_->image.empty())
        sink_->discard();
    sink_.reset();
    report_->outcome = outcome;
    saveReport();
    // The report is saved, the session state dropped and the state persisted before the lock is
    // released. A process that takes the lock next therefore reads the finished state in
    // takeSessionLock.
    lastReport_ = reportFile_;
    report_.reset();
    session_.reset();
    pacer_.reset();
    armSessionFaults();
    persist();
    lock_.release();
}

} // namespace vdrive
