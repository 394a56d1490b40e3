#include "vdrive/cue_image_loader.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/text_encoding.h"
#include "base/text_util.h"
#include "vdrive/decoded_audio_file.h"
#include "vdrive/disc_time.h"
#include "vdrive/messages.h"

namespace vdrive {

namespace {

constexpr std::size_t kCdTextPackBytes = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIsrcCharacter(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }

template <class Test> bool allOf(std::string_view text, Test test)
{
    for (char c : text)
        if (!test(c))
            return false;
    return true;
}

// CC OOO YY NNNNN: country and owner in digits or capitals, year and serial in digits.
bool validIsrc(std::string_view isrc)
{
    return isrc.size() == 12 && allOf(isrc.substr(0, 5), isIsrcCharacter) && allOf(isrc.substr(5), isDigit);
}

struct PendingIndex {
    int number = 0;
    int file = 0;        // index into the FILE entries
    long long block = 0; // position within that file
    int line = 0;
};

struct PendingTrack {
    DiscTrack track;
    std::vector<PendingIndex> indexes;
    int line = 0;
    int pregap = 0;  // blocks of silence before the first index that no file holds
    int postgap = 0; // the same after the track's audio
};

struct PendingFile {
    std::string name;
    AudioFileKind kind = AudioFileKind::Binary;
    int line = 0;
};

// Silence put between the files' blocks: before `block` of `file`.
struct Insertion {
    int file = 0;
    long long block = 0;
    int blocks = 0;
};

std::optional<AudioFileKind> fileKind(std::string_view type)
{
    if (base::equalsIgnoreCase(type, "binary"))
        return AudioFileKind::Binary;
    if (base::equalsIgnoreCase(type, "motorola"))
        return AudioFileKind::Motorola;
    // Decoded by content, whatever the cue calls it.
    for (std::string_view decoded : {"wave", "aiff", "flac", "mp3"})
        if (base::equalsIgnoreCase(type, decoded))
            return AudioFileKind::Decoded;
    return std::nullopt;
}

constexpr int kMaxTracks = 99;

class CueReader {
public:
    explicit CueReader(std::filesystem::path cue) : cue_(std::move(cue)) {}

    ImageLoad read(std::string_view bytes)
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        // UTF-8, or else Latin-1 as older rippers write.
        std::string text = base::utf8OrLatin1(bytes);
        int lineNumber = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            auto end = text.find('\n', pos);
            std::string_view raw = std::string_view(text).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? text.size() : end + 1;
            ++lineNumber;
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            if (!line(lineNumber, base::quotedWords(raw), base::trim(raw)))
                return fail();
        }
        if (!finishTrack())
            return fail();
        if (tracks_.empty())
            return errorAt(0, msg::kCueNoTracks, cue_.string());
        return finish();
    }

private:
    bool line(int number, const std::vector<std::string>& w, const std::string& text)
    {
        if (w.empty())
            return true;
        std::string command = base::toLowerAscii(w[0]);
        line_ = number;
        if (command == "rem")
            return true;
        if (command == "file") {
            if (w.size() != 3)
                return error(msg::kCueBadLine, text);
            auto kind = fileKind(w[2]);
            if (!kind)
                return error(msg::kCueUnknownFileType, text);
            files_.push_back(PendingFile{w[1], *kind, number});
            lastBlock_ = -1; // index times count from the start of each file
            return true;
        }
        if (command == "track") {
            if (w.size() != 3 || files_.empty())
                return error(msg::kCueBadLine, text);
            if (!base::equalsIgnoreCase(w[2], "audio"))
                return error(msg::kCueNotAudio, text);
            auto n = parseDecimal(w[1], 3);
            if (!finishTrack())
                return false;
            if (n && *n > kMaxTracks)
                return error(msg::kCueTooManyTracks, text);
            int expected = tracks_.empty() ? 1 : tracks_.back().number + 1;
            if (!n || *n != expected)
                return error(msg::kCueTrackOrder, text);
            current_ = PendingTrack{};
            current_->track.number = *n;
            current_->line = number;
            return true;
        }
        if (command == "index") {
            if (w.size() != 3 || !current_)
                return error(msg::kCueBadLine, text);
            auto n = parseDecimal(w[1], 2);
            auto t = parseMsf(w[2]);
            if (!n || !t || *n > 99)
                return error(msg::kCueBadLine, text);
            int expected = current_->indexes.empty() ? (*n == 0 ? 0 : 1) : current_->indexes.back().number + 1;
            if (*n != expected || t->frames() <= lastBlock_)
                return error(msg::kCueIndexOrder, text);
            lastBlock_ = t->frames();
            current_->indexes.push_back(PendingIndex{*n, static_cast<int>(files_.size()) - 1, t->frames(), number});
            return true;
        }
        if (command == "title" || command == "performer" || command == "songwriter") {
            if (w.size() != 2)
                return error(msg::kCueBadLine, text);
            textField(command, current_ ? &current_->track : nullptr) = w[1];
            return true;
        }
        if (command == "flags") {
            if (!current_)
                return error(msg::kCueBadLine, text);
            for (std::size_t i = 1; i < w.size(); ++i) {
                std::string flag = base::toLowerAscii(w[i]);
                if (flag == "dcp")
                    current_->track.control |= 0x2;
                else if (flag == "pre")
                    current_->track.control |= 0x1;
                else if (flag == "4ch")
                    current_->track.control |= 0x8;
                else if (flag != "scms")
                    return error(msg::kCueBadLine, text);
            }
            return true;
        }
        // A catalog number or ISRC that is not well formed is left out, as
        // a reader of other programs' images should.
        if (command == "catalog") {
            if (w.size() == 2 && w[1].size() == 13 && allOf(w[1], isDigit))
                layout_.catalog = w[1];
            return true;
        }
        if (command == "isrc") {
            if (w.size() == 2 && current_ && validIsrc(w[1]))
                current_->track.isrc = w[1];
            return true;
        }
        if (command == "cdtextfile") {
            if (w.size() != 2)
                return error(msg::kCueBadLine, text);
            cdTextFile_ = cue_.parent_path() / w[1];
            return true;
        }
        if (command == "pregap" || command == "postgap")
            return gap(command == "pregap", w, text);
        return error(msg::kCueUnknownCommand, w[0]);
    }

    std::string& textField(const std::string& command, DiscTrack* track)
    {
        if (command == "title")
            return track ? track->title : layout_.title;
        if (command == "performer")
            return track ? track->performer : layout_.performer;
        return track ? track->songwriter : layout_.songwriter;
    }

    // PREGAP before a track's first index, POSTGAP after its indexes, once each.
    bool gap(bool pregap, const std::vector<std::string>& w, const std::string& text)
    {
        auto length = w.size() == 2 ? parseMsf(w[1]) : std::nullopt;
        if (!length || !current_)
            return error(msg::kCueBadLine, text);
        int& blocks = pregap ? current_->pregap : current_->postgap;
        bool placed = pregap ? current_->indexes.empty() : !current_->indexes.empty();
        if (!placed || blocks != 0)
            return error(msg::kCueBadLine, text);
        blocks = length->frames();
        return true;
    }

    bool finishTrack()
    {
        if (!current_)
            return true;
        PendingTrack& p = *current_;
        bool hasIndex1 = false;
        for (const auto& index : p.indexes)
            hasIndex1 = hasIndex1 || index.number == 1;
        if (!hasIndex1) {
            line_ = p.line;
            return error(msg::kCueNoIndex1, std::to_string(p.track.number));
        }
        pending_.push_back(p);
        tracks_.push_back(p.track);
        current_.reset();
        return true;
    }

    // The files, each with its length in blocks; false with the error set.
    bool openSources(DiscImage& image)
    {
        for (const PendingFile& f : files_) {
            line_ = f.line;
            AudioSource source{cue_.parent_path() / f.name, f.kind, 0};
            std::error_code ec;
            if (f.kind == AudioFileKind::Decoded) {
                if (!std::filesystem::is_regular_file(source.file, ec))
                    return error(msg::kCueNoBinary, source.file.string());
                DecodedAudioFile::Probe probe = DecodedAudioFile::probe(source.file);
                if (!probe.problem.empty())
                    return error(msg::kCueNotCdAudio, source.file.string() + ": " + probe.problem);
                constexpr long long kSamplesPerBlock = static_cast<long long>(kAudioBlockBytes) / 4;
                source.blocks = (probe.samples + kSamplesPerBlock - 1) / kSamplesPerBlock;
            } else {
                auto size = std::filesystem::file_size(source.file, ec);
                if (ec)
                    return error(msg::kCueNoBinary, source.file.string());
                if (size % kAudioBlockBytes != 0)
                    return error(msg::kCueBinarySize, source.file.string());
                source.blocks = static_cast<long long>(size / kAudioBlockBytes);
            }
            image.sources.push_back(source);
        }
        for (const auto& p : pending_)
            for (const auto& index : p.indexes)
                if (index.block >= image.sources[static_cast<std::size_t>(index.file)].blocks) {
                    line_ = index.line;
                    return error(msg::kCueFileTooShort, image.sources[static_cast<std::size_t>(index.file)].file.string());
                }
        return true;
    }

    // Where PREGAP and POSTGAP silence goes: a track's pre-gap before its
    // first index, its post-gap where the next track begins (or at the end
    // of the last file).
    std::vector<Insertion> insertions(const DiscImage& image) const
    {
        std::vector<Insertion> out;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingTrack& p = pending_[i];
            if (p.pregap > 0)
                out.push_back(Insertion{p.indexes.front().file, p.indexes.front().block, p.pregap});
            if (p.postgap > 0) {
                if (i + 1 < pending_.size())
                    out.push_back(Insertion{pending_[i + 1].indexes.front().file, pending_[i + 1].indexes.front().block,
                                            p.postgap});
                else
                    out.push_back(Insertion{static_cast<int>(image.sources.size()) - 1, image.sources.back().blocks,
                                            p.postgap});
            }
        }
        // A post-gap comes before the next track's pre-gap at the same place.
        std::stable_sort(out.begin(), out.end(), [](const Insertion& a, const Insertion& b) {
            return a.file != b.file ? a.file < b.file : a.block < b.block;
        });
        return out;
    }

    ImageLoad finish()
    {
        DiscImage image;
        image.cueFile = cue_;
        if (!openSources(image))
            return fail();
        std::error_code ec;
        if (!cdTextFile_.empty()) {
            auto cdtSize = std::filesystem::file_size(cdTextFile_, ec);
            if (ec || cdtSize % kCdTextPackBytes != 0)
                return errorAt(0, msg::kCueCdTextFile, cdTextFile_.string());
            image.cdTextFile = cdTextFile_;
        }

        // The disc in positions counted from the first file's first block:
        // the files one after another with the silence put between them.
        std::vector<Insertion> gaps = insertions(image);
        std::vector<long long> fileStart;
        std::vector<ImageSegment> runs; // lba holds the position until LBA 0 is known
        long long at = 0;
        std::size_t g = 0;
        for (std::size_t f = 0; f < image.sources.size(); ++f) {
            fileStart.push_back(at);
            long long block = 0;
            auto emitFile = [&](long long upTo) {
                if (upTo > block)
                    runs.push_back(ImageSegment{static_cast<int>(at), static_cast<int>(upTo - block), static_cast<int>(f), block});
                at += upTo - block;
                block = upTo;
            };
            for (; g < gaps.size() && gaps[g].file == static_cast<int>(f); ++g) {
                emitFile(gaps[g].block);
                runs.push_back(ImageSegment{static_cast<int>(at), gaps[g].blocks, -1, 0});
                at += gaps[g].blocks;
            }
            emitFile(image.sources[f].blocks);
        }
        // The position of a file's block: after every gap put at or before it.
        auto position = [&](int file, long long block) {
            long long p = fileStart[static_cast<std::size_t>(file)] + block;
            for (const Insertion& gap : gaps)
                if (gap.file == file && gap.block <= block)
                    p += gap.blocks;
            return p;
        };

        const PendingIndex* firstIndex1 = nullptr;
        for (const auto& index : pending_.front().indexes)
            if (index.number == 1)
                firstIndex1 = &index;
        long long origin = position(firstIndex1->file, firstIndex1->block);
        for (auto& run : runs)
            run.lba = static_cast<int>(run.lba - origin);
        image.segments = runs;
        image.binFile = image.sources.front().file;
        image.binFrameOfLba0 = firstIndex1->file == 0 ? firstIndex1->block : 0;
        image.firstReadableLba = static_cast<int>(-origin);
        for (const auto& p : pending_) {
            DiscTrack t = p.track;
            t.pregapStart = static_cast<int>(position(p.indexes.front().file, p.indexes.front().block) - origin - p.pregap);
            for (const auto& index : p.indexes) {
                int lba = static_cast<int>(position(index.file, index.block) - origin);
                if (index.number == 1)
                    t.start = lba;
                else if (index.number > 1)
                    t.indexes.push_back(lba);
            }
            layout_.tracks.push_back(t);
        }
        layout_.leadOut = static_cast<int>(at - origin);
        if (layout_.leadOut <= lastIndexLba())
            return errorAt(0, msg::kCueBinarySize, image.binFile.string());
        image.layout = layout_;
        return ImageLoad{image, std::nullopt};
    }

    int lastIndexLba() const
    {
        const DiscTrack& t = layout_.tracks.back();
        return t.indexes.empty() ? t.start : t.indexes.back();
    }

    bool error(int id, std::string argument)
    {
        error_ = ImageError{cue_, line_, id, std::move(argument)};
        return false;
    }
    ImageLoad fail() { return ImageLoad{std::nullopt, error_}; }
    ImageLoad errorAt(int line, int id, std::string argument)
    {
        line_ = line;
        error(id, std::move(argument));
        return fail();
    }

    std::filesystem::path cue_;
    std::vector<PendingFile> files_;
    std::filesystem::path cdTextFile_;
    DiscLayout layout_;
    std::vector<DiscTrack> tracks_;
    std::vector<PendingTrack> pending_;
    std::optional<PendingTrack> current_;
    std::optional<ImageError> error_;
    int line_ = 0;
    long long lastBlock_ = -1;
};

} // namespace

ImageLoad loadCueImage(const std::filesystem::path& cueFile)
{
    std::ifstream in(cueFile, std::ios::binary);
    if (!in)
        return ImageLoad{std::nullopt, ImageError{cueFile, 0, msg::kCueUnreadable, cueFile.string()}};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return CueReader(cueFile).read(buffer.str());
}

std::string describeImageError(const ImageError& error, const base::TextLookup& texts)
{
    std::string reason = texts.format(error.messageId, error.argument.c_str());
    if (error.line > 0)
        return texts.format(msg::kCueAtLine, error.file.string().c_str(), error.line, reason.c_str());
    return texts.format(msg::kCueInFile, error.file.string().c_str(), reason.c_str());
}

} // namespace vdrive
