/*
 * Drives the options sheet's background work: listing CD readers, searching a reader's read
 * offset, and applying the chosen settings. Workers run on workers_ and report only through posted
 * messages, which handle() consumes on the window's thread to update lists_ and offsetSearch_ and
 * to call onOffsetChange_. stop_ is shared by all workers and is reset only when a new offset
 * search starts. apply() hands the choice to the recorder session and saves it when the session
 * applied it.
 */
#include "app/options_flow.h"

#include <any>
#include <memory>

#include "base/pacer.h"
#include "base/prompter.h"
#include "burn/burn_session.h"
#include "driver/cdr_driver.h"
#include "device/import_drive.h"
#include "device/transport_factory.h"
#include "app/closing.h"
#include "app/import_settings_io.h"
#include "import/disc_toc.h"
#include "import/drive_ready_wait.h"
#include "import/import_messages.h"
#include "import/offset_finder.h"

namespace app {

OptionsFlow::OptionsFlow(Settings& settings, const AppPaths& paths, RecorderSession& recorder,
                         const base::TextLookup& texts, base::Notifier& workerMessages)
    : settings_(settings), paths_(paths), recorder_(recorder), texts_(texts), messages_(workerMessages),
      workers_(workerMessages, stop_)
{
}

OptionsFlow::~OptionsFlow()
{
    stop_.set(); // an offset search still reading ends at its next read
    // The offset worker holds a reference to stop_, a member of this object, so the workers are
    // joined before the members are destroyed.
    workers_.joinAll();
}

bool OptionsFlow::startProbe()
{
    // One probe at a time; probing_ is cleared only when handle() receives kMsgReaderProbeDone.
    if (probing_)
        return false;
    probing_ = true;
    // The recorder and speed lists are filled at once on this thread; only the readers arrive
    // later from the worker.
    lists_ = {};
    lists_.recorders = recorder_.setup().recorderList();
    lists_.speeds = burn::speedList(recorder_.driver() ? recorder_.driver()->name() : std::string(), texts_);
    device::TransportSettings transport = transportSettingsFor(settings_, paths_);
    // Copied into locals so the worker captures plain values rather than settings_, which apply()
    // may overwrite meanwhile.
    const int useAspiManager = settings_.useAspiManager;
    const int reader = settings_.cdReader;
    const base::TextLookup& texts = texts_;
    base::Notifier& messages = messages_;
    workers_.start([transport = std::move(transport), useAspiManager, reader, &texts, &messages] {
        // Listing the readers shows no message: the sheet lists what it found.
        base::ScriptedPrompter quiet({}, base::Answer::Ok);
        device::ImportDrive drive = device::setUpImportDrive(device::transportMaker(transport, quiet, texts),
                                                             useAspiManager, reader, quiet, texts);
        base::Message done;
        done.id = kMsgReaderProbeDone;
        done.payload = std::move(drive.deviceList);
        drive.transport.reset(); // closed here, not on the window's thread
        messages.post(std::move(done));
    });
    return true;
}

namespace {

// The reader's disc searched for its offset: what the sheet shows at the end.
OffsetSearchView searchOffset(const device::TransportSettings& transport, const cdimport::ImportSettings& settings,
                              const base::ManualResetEvent& stop, const base::TextLookup& texts,
                              const cdimport::OffsetProgress& progress)
{
    OffsetSearchView view;
    // The sheet shows what went wrong: nothing asks meanwhile.
    base::ScriptedPrompter quiet({}, base::Answer::Ok);
    device::ImportDrive drive = device::setUpImportDrive(device::transportMaker(transport, quiet, texts),
                                                         settings.useAspiManager, settings.reader, quiet, texts);
    if (!drive.transport || !drive.ready) {
        // The first question the quiet prompter recorded becomes the sheet's text; when nothing
        // was asked, the no-audio-CD text is shown.
        view.text = quiet.asked().empty() ? texts.text(cdimport::kTextNoAudioCd) : quiet.asked().front().text;
        return view;
    }
    // A disc just inserted spins up before its table of contents can be read.
    if (cdimport::waitForDrive(*drive.transport, *base::makeSystemPacer(), &stop) == cdimport::DriveWait::Cancelled)
        return view;
    const std::optional<cdimport::DiscToc> toc = cdimport::readDiscToc(*drive.transport);
    if (!toc) {
        view.text = texts.text(cdimport::kTextNoAudioCd);
        return view;
    }
    const cdimport::OffsetSearch search =
        cdimport::findDriveOffset(*drive.transport, *toc, cdimport::accurateRipServerOf(settings), &stop, progress);
    view.text = cdimport::offsetSearchText(search, texts);
    // Only a Found outcome sets an offset; every other outcome leaves the view's default and shows
    // text alone.
    if (search.outcome == cdimport::OffsetSearch::Outcome::Found)
        view.offset = search.finding->offset;
    return view;
}

} // namespace

bool OptionsFlow::startOffsetSearch(const Settings& chosen, std::function<void()> onChange)
{
    if (offsetSearch_.running)
        return false;
    // A stop set for an earlier search would otherwise cancel this one as soon as it began.
    stop_.reset();
    offsetSearch_ = {};
    offsetSearch_.running = true;
    // The view is cleared, marked running and given the looking-up text before the worker starts,
    // and onChange runs at the end so the sheet shows this state at once.
    offsetSearch_.text = texts_.text(cdimport::kTextAccurateRipLookingUp);
    onOffsetChange_ = std::move(onChange);
    device::TransportSettings transport = transportSettingsFor(chosen, paths_);
    // Built from the sheet's chosen settings, not settings_, so a reader picked but not yet
    // applied is the one searched.
    const cdimport::ImportSettings settings = importSettingsFrom(chosen, paths_);
    const base::TextLookup& texts = texts_;
    base::Notifier& messages = messages_;
    const base::ManualResetEvent& stop = stop_;
    workers_.start([transport = std::move(transport), settings, &texts, &messages, &stop] {
        // Each step is posted as a message; handle() turns wParam and lParam back into the
        // tracks-read and track counts.
        const auto progress = [&messages](std::size_t read, std::size_t tracks) {
            base::Message step;
            step.id = kMsgOffsetSearchProgress;
            step.wParam = static_cast<std::int64_t>(read);
            step.lParam = static_cast<std::int64_t>(tracks);
            messages.post(std::move(step));
        };
        base::Message done;
        done.id = kMsgOffsetSearchDone;
        done.payload = searchOffset(transport, settings, stop, texts, progress);
        messages.post(std::move(done));
    });
    if (onOffsetChange_)
        onOffsetChange_();
    return true;
}

void OptionsFlow::stopOffsetSearch()
{
    // Only the event is set; offsetSearch_ changes when the worker's done message reaches
    // handle().
    if (offsetSearch_.running)
        stop_.set();
}

void OptionsFlow::closeOffsetSearch()
{
    stopOffsetSearch();
    // Messages still arriving afterwards keep updating offsetSearch_ but notify nobody.
    onOffsetChange_ = nullptr;
}

bool OptionsFlow::handle(const base::Message& message)
{
    if (workers_.handleEnded(message))
        return true;
    if (message.id == kMsgOffsetSearchProgress || message.id == kMsgOffsetSearchDone) {
        if (message.id == kMsgOffsetSearchDone) {
            // The done view replaces the whole offsetSearch_ state with the one the worker built.
            offsetSearch_ = std::any_cast<const OffsetSearchView&>(message.payload);
        } else {
            offsetSearch_.tracksRead = static_cast<std::size_t>(message.wParam);
            offsetSearch_.tracks = static_cast<std::size_t>(message.lParam);
            // Any progress message switches the text to the finding-offset message.
            offsetSearch_.text = texts_.text(cdimport::kTextFindingOffset);
        }
        if (onOffsetChange_)
            onOffsetChange_();
        return true;
    }
    if (message.id != kMsgReaderProbeDone)
        return false;
    // Reached only after the offset messages are ruled out; any other id returns false so the
    // caller can handle it.
    lists_.readers = std::any_cast<const std::vector<std::string>&>(message.payload);
    probing_ = false;
    return true;
}

OptionsFlow::Outcome OptionsFlow::apply(Settings& chosen, const Settings& opened)
{
    Outcome outcome;
    const device::ApplyOutcome applied = recorder_.applyOptions(chosen, opened);
    // KeepPageOpen leaves settings_ untouched and keeps the sheet open.
    if (applied == device::ApplyOutcome::KeepPageOpen) {
        outcome.closeSheet = false;
        return outcome;
    }
    // Every other outcome copies the choice into the shared settings_, which the rest of the
    // program reads.
    settings_ = chosen;
    // A new access method that found no recorder stops the apply: the values
    // stay chosen and are saved when the window closes.
    if (applied == device::ApplyOutcome::Applied)
        outcome.saveError = saveSettingsReportingFailure(settings_, paths_, texts_);
    return outcome;
}

} // namespace app
