// Queues N WAVE files and measures how long the add thread takes to inspect
// them and hand every row over, and how long the owner spends per inserted
// row (the part that runs on the window's thread).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "common/bench_mode.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "common/wave_header.h"
#include "layout/layout_messages.h"
#include "layout/add_thread.h"
#include "layout/track_list_model.h"

namespace {

using Clock = std::chrono::steady_clock;

void writeWave(const std::filesystem::path& path, std::uint32_t dataBytes)
{
    const auto header = bench::cdWaveHeader(dataBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::string body(dataBytes, '\0');
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

// Stands in for the window: inserts rows as they are sent and counts them.
class InsertingOwner final : public base::Notifier {
public:
    explicit InsertingOwner(layout::TrackListModel& model) : model_(model) {}
    void post(base::Message m) override
    {
        // The drained message only sets the flag, under the mutex, so waitDrained cannot miss it
        // between its check and its sleep.
        if (m.id == layout::kMsgAddQueueDrained) {
            std::lock_guard lock(mutex_);
            drained_ = true;
            cv_.notify_all();
        }
    }
    void send(base::Message m) override
    {
        if (m.id != layout::kMsgAddTrackItem)
            return;
        // Only the insert itself is timed, so insertTime sums the owner's share alone; other
        // message ids return before the clock starts.
        const auto start = Clock::now();
        model_.insertRow(std::any_cast<layout::TrackItem>(std::move(m.payload)));
        insertTime_ += Clock::now() - start;
    }
    void waitDrained()
    {
        std::unique_lock lock(mutex_);
        // The predicate returns at once if the drained message came before this call, and it keeps
        // waiting through spurious wakeups.
        cv_.wait(lock, [this] { return drained_; });
    }
    Clock::duration insertTime() const { return insertTime_; }

private:
    layout::TrackListModel& model_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool drained_ = false;
    // Written in send and read by main only after the block holding the add thread has closed.
    Clock::duration insertTime_{};
};

} // namespace

int main(int argc, char** argv)
{
    // A count given on the command line wins; atoi yields 0 for text that is not a number, which
    // queues nothing.
    const int files = argc > 1 ? std::atoi(argv[1]) : bench::sized(1000, 20);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sonatrix-bench-layout";
    // Removing the folder first drops files left by an earlier run with a larger count.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<layout::AddRequest> requests;
    for (int i = 0; i < files; ++i) {
        const auto path = dir / ("track" + std::to_string(i) + ".wav");
        writeWave(path, 176400);
        requests.push_back({path.string(), {}, {}, true});
    }

    base::TextLookup texts;
    layout::TrackListModel model(texts);
    InsertingOwner owner(model);
    layout::AddQueue queue;
    // The clock covers queuing, inspection, every insert and the add thread's destruction at the
    // closing brace.
    const auto start = Clock::now();
    {
        // Every request is queued before the thread is made, so the thread starts with a full
        // queue.
        queue.appendAll(std::move(requests));
        layout::AddThread thread(queue, owner, texts);
        owner.waitDrained();
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const double insert = std::chrono::duration<double>(owner.insertTime()).count();
    std::printf("files: %d, rows: %zu\n", files, model.rowCount());
    std::printf("add thread: %.3f s in all, %.1f files/s\n", total, files / total);
    std::printf("owner's share (row insert, totals, numbering): %.3f s, %.2f us per row\n", insert,
                insert * 1e6 / files);
    std::filesystem::remove_all(dir);
    // Exit status 1 when any file did not become a row.
    return model.rowCount() == static_cast<std::size_t>(files) ? 0 : 1;
}
