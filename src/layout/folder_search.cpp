#include "layout/folder_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "layout/search_candidate.h"
#include "layout/search_text_test.h"

namespace layout {

namespace {

// One name of a folder and what the folder listing said about its kind.
struct FolderEntry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

// The folder's entries other than "." and "..", in name order; empty when
// the folder cannot be read.
std::vector<FolderEntry> readFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), e->d_type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::string childPath(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder without trailing separators ("/" stays "/").
std::string trimmedFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A regular file (after following links) and its size.
bool regularFileSize(const std::string& path, std::uint64_t& size)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

using FolderIdentity = std::pair<dev_t, ino_t>;

// Depth-first walk that enters every folder once.
class FolderWalk {
public:
    FolderWalk(const SearchRequest& request, const base::TextLookup& texts, const StopRequested& stop,
               const CandidateSink& sink)
        : test_(request.text, request.scope), texts_(texts), stop_(stop), sink_(sink)
    {
    }

    std::size_t run(const std::string& root)
    {
        if (enter(root)) {
            while (!frames_.empty() && !stop_()) {
                Frame& frame = frames_.back();
                if (frame.next == frame.entries.size()) {
                    frames_.pop_back();
                    continue;
                }
                const FolderEntry& entry = frame.entries[frame.next++];
                visit(childPath(frame.folder, entry.name), entry.type);
            }
        }
        return found_;
    }

private:
    struct Frame {
        std::string folder;
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };

    // Pushes the folder's entries unless the folder was entered before.
    bool enter(const std::string& folder)
    {
        struct stat st = {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (!entered_.insert({st.st_dev, st.st_ino}).second)
            return false;
        frames_.push_back({folder, readFolder(folder), 0});
        return true;
    }

    void visit(const std::string& path, unsigned char type)
    {
        if (type == DT_DIR) {
            enter(path);
            return;
        }
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st = {};
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                enter(path);
                return;
            }
        }
        if (!isSearchCandidateName(path))
            return;
        std::uint64_t size = 0;
        if (!regularFileSize(path, size) || size <= kMaxSkippedFileSize)
            return;
        std::optional<CandidateFile> candidate = readCandidate(path, size, texts_);
        if (!candidate || !test_.matches(path, candidate->tags))
            return;
        ++found_;
        sink_(std::move(candidate->item));
    }

    SearchTextTest test_;
    const base::TextLookup& texts_;
    const StopRequested& stop_;
    const CandidateSink& sink_;
    std::vector<Frame> frames_;
    std::set<FolderIdentity> entered_;
    std::size_t found_ = 0;
};

} // namespace

void FolderListThread(const std::string& folder, const base::TextLookup& texts, const StopRequested& stop,
                      const CandidateSink& sink)
{
    if (folder.empty())
        return;
    const std::string base = trimmedFolder(folder);
    for (const FolderEntry& entry : readFolder(base)) {
        if (stop())
            return;
        if (!isSearchCandidateName(entry.name))
            continue;
        const std::string path = childPath(base, entry.name);
        std::uint64_t size = 0;
        if (!regularFileSize(path, size))
            continue;
        if (std::optional<CandidateFile> candidate = readCandidate(path, size, texts))
            sink(std::move(candidate->item));
    }
}

std::size_t FolderSearchThread(const SearchRequest& request, const base::TextLookup& texts, const StopRequested& stop,
                               const CandidateSink& sink)
{
    if (request.folder.empty())
        return 0;
    return FolderWalk(request, texts, stop, sink).run(trimmedFolder(request.folder));
}

} // namespace layout
