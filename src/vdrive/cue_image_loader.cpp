#include "vdrive/cue_image_loader.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/text_util.h"
#include "vdrive/disc_time.h"
#include "vdrive/messages.h"

namespace vdrive {

namespace {

// Splits a cue line into words; a double-quoted word may hold blanks.
std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            auto close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                close = line.size();
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word.push_back(line[i++]);
        }
        out.push_back(word);
    }
    return out;
}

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

struct PendingTrack {
    DiscTrack track;
    std::vector<std::pair<int, int>> indexes; // (index number, file frame)
    int line = 0;
    int pregap = 0;  // blocks of silence before the first index that the file does not hold
    int postgap = 0; // the same after the track's audio
};

class CueReader {
public:
    explicit CueReader(std::filesystem::path cue) : cue_(std::move(cue)) {}

    ImageLoad read(std::string_view text)
    {
        int lineNumber = 0;
        std::size_t pos = 0;
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            pos = 3;
        while (pos < text.size()) {
            auto end = text.find('\n', pos);
            std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            ++lineNumber;
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            if (!line(lineNumber, words(raw), base::trim(raw)))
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
            if (!binName_.empty())
                return error(msg::kCueSecondFile, text);
            if (!base::equalsIgnoreCase(w[2], "binary"))
                return error(msg::kCueNotBinary, text);
            binName_ = w[1];
            return true;
        }
        if (command == "track") {
            if (w.size() != 3 || binName_.empty())
                return error(msg::kCueBadLine, text);
            if (!base::equalsIgnoreCase(w[2], "audio"))
                return error(msg::kCueNotAudio, text);
            auto n = parseDecimal(w[1], 2);
            if (!finishTrack())
                return false;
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
            int expected = current_->indexes.empty() ? (*n == 0 ? 0 : 1) : current_->indexes.back().first + 1;
            if (*n != expected || t->frames() <= lastFrame_)
                return error(msg::kCueIndexOrder, text);
            lastFrame_ = t->frames();
            current_->indexes.emplace_back(*n, t->frames());
            return true;
        }
        if (command == "title" || command == "performer") {
            if (w.size() != 2)
                return error(msg::kCueBadLine, text);
            std::string& field = current_ ? (command == "title" ? current_->track.title : current_->track.performer)
                                          : (command == "title" ? layout_.title : layout_.performer);
            field = w[1];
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
        if (command == "songwriter")
            return true;
        if (command == "pregap" || command == "postgap")
            return gap(command == "pregap", w, text);
        return error(msg::kCueUnknownCommand, w[0]);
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
        for (const auto& [n, frame] : p.indexes)
            hasIndex1 = hasIndex1 || n == 1;
        if (!hasIndex1) {
            line_ = p.line;
            return error(msg::kCueNoIndex1, std::to_string(p.track.number));
        }
        pending_.push_back(p);
        tracks_.push_back(p.track);
        current_.reset();
        return true;
    }

    ImageLoad finish()
    {
        std::filesystem::path bin = cue_.parent_path() / binName_;
        std::error_code ec;
        auto size = std::filesystem::file_size(bin, ec);
        if (ec)
            return errorAt(0, msg::kCueNoBinary, bin.string());
        if (size % kAudioBlockBytes != 0)
            return errorAt(0, msg::kCueBinarySize, bin.string());
        long long sectors = static_cast<long long>(size / kAudioBlockBytes);

        // Positions on the disc: the file's sectors with the silence of
        // PREGAP and POSTGAP put between them; LBA 0 is track 1's index 1.
        std::vector<SilentSpan> silence;
        std::vector<int> shifts; // silent blocks before each track's first index
        long long inserted = 0;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingTrack& p = pending_[i];
            if (p.pregap > 0) {
                silence.push_back(SilentSpan{static_cast<int>(p.indexes.front().second + inserted), p.pregap});
                inserted += p.pregap;
            }
            shifts.push_back(static_cast<int>(inserted));
            if (p.postgap > 0) {
                long long end = i + 1 < pending_.size() ? pending_[i + 1].indexes.front().second : sectors;
                silence.push_back(SilentSpan{static_cast<int>(end + inserted), p.postgap});
                inserted += p.postgap;
            }
        }
        int lba0 = shifts.front();
        for (const auto& [n, frame] : pending_.front().indexes)
            if (n == 1)
                lba0 += frame;
        int silentBeforeLba0 = 0;
        for (auto& span : silence) {
            if (span.lba < lba0)
                silentBeforeLba0 += span.blocks;
            span.lba -= lba0;
        }
        DiscImage image;
        image.silence = silence;
        image.cueFile = cue_;
        image.binFile = bin;
        if (!cdTextFile_.empty()) {
            auto cdtSize = std::filesystem::file_size(cdTextFile_, ec);
            if (ec || cdtSize % kCdTextPackBytes != 0)
                return errorAt(0, msg::kCueCdTextFile, cdTextFile_.string());
            image.cdTextFile = cdTextFile_;
        }
        image.binFrameOfLba0 = lba0 - silentBeforeLba0;
        image.firstReadableLba = -lba0;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingTrack& p = pending_[i];
            int origin = shifts[i] - lba0;
            DiscTrack t = p.track;
            t.pregapStart = p.indexes.front().second + origin - p.pregap;
            for (const auto& [n, frame] : p.indexes) {
                if (n == 1)
                    t.start = frame + origin;
                else if (n > 1)
                    t.indexes.push_back(frame + origin);
            }
            layout_.tracks.push_back(t);
        }
        layout_.leadOut = static_cast<int>(sectors + inserted - lba0);
        if (layout_.leadOut <= lastIndexLba())
            return errorAt(0, msg::kCueBinarySize, bin.string());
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
    std::string binName_;
    std::filesystem::path cdTextFile_;
    DiscLayout layout_;
    std::vector<DiscTrack> tracks_;
    std::vector<PendingTrack> pending_;
    std::optional<PendingTrack> current_;
    std::optional<ImageError> error_;
    int line_ = 0;
    int lastFrame_ = -1;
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
