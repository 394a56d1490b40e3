// The folder search over a tree of 20,000 files (5,000 MP3 files with ID3v2
// tags, the rest other files) nested six levels deep, from the page cache:
// the time to the first candidate row, the files walked and the MP3
// candidates handed over per second with the text test on the tags, through
// the search controller and a message loop as the command line runs it.
// The figures are those of the fastest of five searches from the page
// cache; the resident memory after repeated searches shows that a search
// leaves nothing behind once its rows are cleared.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/bench_mode.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "layout/layout_messages.h"
#include "layout/search_controller.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 20,000 files; 200 in a smoke run.
int fileCount()
{
    return bench::sized(20000, 200);
}
constexpr int kMp3Every = 4; // 5,000 MP3 files
constexpr int kLevels = 6;
constexpr std::uintmax_t kMp3Size = 70000;
constexpr int kMeasuredSearches = 5;
constexpr double kFirstCandidateTarget = 0.2;
constexpr double kWalkTarget = 20000;
constexpr double kCandidateTarget = 5000;

std::string synchSafe(std::size_t value)
{
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

std::string textFrame(const char* id, const std::string& text)
{
    const std::string body = '\x03' + text;
    return std::string(id) + synchSafe(body.size()) + std::string(2, '\0') + body;
}

// An ID3v2.4 tag, one silent frame, and zeros (a sparse file) up to the size.
void writeMp3(const fs::path& path, int number)
{
    const std::string frames = textFrame("TIT2", "Track " + std::to_string(number) + " Love Song")
        + textFrame("TPE1", "Artist " + std::to_string(number % 50)) + textFrame("TALB", "Album");
    std::string bytes = std::string("ID3\x04\x00\x00", 6) + synchSafe(frames.size()) + frames;
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\x40';
    bytes += frame;
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    fs::resize_file(path, kMp3Size);
}

// File i sits 1 to 6 folders deep.
fs::path folderOf(const fs::path& root, int i)
{
    fs::path folder = root;
    int key = i;
    for (int level = 0; level <= i % kLevels; ++level) {
        folder /= "dir" + std::to_string(key % 5);
        key /= 5;
    }
    return folder;
}

void buildTree(const fs::path& root)
{
    for (int i = 0; i < fileCount(); ++i) {
        const fs::path folder = folderOf(root, i);
        fs::create_directories(folder);
        if (i % kMp3Every == 0) {
            writeMp3(folder / ("song" + std::to_string(i) + ".mp3"), i);
        } else {
            std::ofstream out(folder / ("file" + std::to_string(i) + (i % 3 ? ".txt" : ".wav")));
            out << "not audio " << i;
        }
    }
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct SearchTimes {
    double firstCandidate = 0;
    double total = 0;
    double processor = 0; // user and system time of the whole process
    std::size_t found = 0;
};

double processorSeconds()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

SearchTimes search(layout::SearchController& controller, base::MessageQueue& messages)
{
    controller.clearResults();
    SearchTimes times;
    const double processorAtStart = processorSeconds();
    const auto start = Clock::now();
    controller.searchNow("LOVE", layout::SearchScope::Title);
    bool first = true;
    while (controller.view().searching || controller.workersRunning()) {
        messages.dispatch(
            [&](const base::Message& m) {
                controller.handle(m);
                if (first && m.id == layout::kMsgSearchCandidate) {
                    first = false;
                    times.firstCandidate = std::chrono::duration<double>(Clock::now() - start).count();
                }
            },
            std::chrono::milliseconds(50));
    }
    times.total = std::chrono::duration<double>(Clock::now() - start).count();
    times.processor = processorSeconds() - processorAtStart;
    times.found = controller.found();
    return times;
}

} // namespace

int main()
{
    const fs::path root = fs::temp_directory_path() / "sonatrix-bench-search";
    fs::remove_all(root);
    std::printf("building %d files (%d MP3 files with ID3v2 tags) %d levels deep...\n", fileCount(), fileCount() / kMp3Every,
                kLevels);
    buildTree(root);

    base::TextLookup texts;
    base::ScriptedPrompter prompter({}, base::Answer::Ok);
    base::MessageQueue messages;
    int status = 0;
    {
        layout::SearchController controller(texts, messages, prompter, nullptr);
        controller.setListFiles(false);
        controller.folderSelected(root.string());

        // The first search fills the page cache; the best of the next three
        // is the least disturbed by other work on the machine.
        search(controller, messages);
        SearchTimes times = search(controller, messages);
        const long rssAfterSecond = residentKilobytes();
        for (int i = 0; i < kMeasuredSearches - 1; ++i) {
            const SearchTimes next = search(controller, messages);
            if (next.total < times.total)
                times = next;
        }
        const long rssAfterLast = residentKilobytes();
        controller.clearResults();

        const double walked = fileCount() / times.total;
        const double candidates = static_cast<double>(times.found) / times.total;
        std::printf("candidates found: %zu of %d MP3 files\n", times.found, fileCount() / kMp3Every);
        std::printf("first candidate:  %.4f s (target %.1f s): ratio %.1f\n", times.firstCandidate,
                    kFirstCandidateTarget, kFirstCandidateTarget / times.firstCandidate);
        std::printf("files walked:     %.0f files/s (target %.0f): ratio %.2f\n", walked, kWalkTarget,
                    walked / kWalkTarget);
        std::printf("MP3 candidates:   %.0f files/s with the text test on tags (target %.0f): ratio %.2f\n",
                    candidates, kCandidateTarget, candidates / kCandidateTarget);
        std::printf("processor time:   %.3f s of %.3f s (the rest is waiting for a processor or the disk)\n",
                    times.processor, times.total);
        std::printf("resident memory:  %ld kB after search 2, %ld kB after search %d (%+ld kB)\n", rssAfterSecond,
                    rssAfterLast, kMeasuredSearches + 1, rssAfterLast - rssAfterSecond);
        const bool met = times.found == static_cast<std::size_t>(fileCount() / kMp3Every)
            && times.firstCandidate <= kFirstCandidateTarget && walked >= kWalkTarget
            && candidates >= kCandidateTarget;
        std::printf("%s\n", met ? "all targets met" : "TARGETS MISSED");
        status = bench::verdictStatus(met);
    }
    messages.close();
    fs::remove_all(root);
    return status;
}
