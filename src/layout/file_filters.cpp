/*
 * Builds file-dialog filter strings from looked-up message texts. fileFilter normalises one label
 * and its patterns, addFilesFilter joins four such filters with ";;", and sourceFolderAfter gives
 * the folder of the last chosen file.
 */
#include "layout/file_filters.h"

#include <filesystem>

#include "layout/file_inspection.h"

namespace layout {

namespace {

constexpr int kTextAudioFilter = 315;
constexpr int kTextMp3Filter = 316;
constexpr int kTextWaveFilter = 317;
constexpr int kTextSoundFileFilter = 3040;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "*.wav *.mp3 ..." for a list of extensions.
std::string patterns(const std::vector<std::string>& extensions)
{
    std::string list;
    for (const std::string& extension : extensions)
        list += (list.empty() ? "*." : " *.") + extension;
    return list;
}

} // namespace

std::string fileFilter(const std::string& message, const std::string& patternList)
{
    const std::string text = trimmed(message);
    const auto open = text.rfind('(');
    if (!text.empty() && text.back() == ')' && open != std::string::npos) {
        // Example: "WAVE files (*.wav;*.wave)" becomes "WAVE files (*.wav *.wave)", while "MP3
        // files" with "*.mp3" becomes "MP3 files (*.mp3)".
        std::string inside = text.substr(open + 1, text.size() - open - 2);
        for (char& c : inside)
            if (c == ';')
                c = ' ';
        return text.substr(0, open + 1) + inside + ")";
    }
    return text + " (" + patternList + ")";
}

std::string addFilesFilter(const base::TextLookup& texts)
{
    std::string all = trimmed(texts.text(kTextAudioFilter));
    // The message's own parenthesised list is cut off, so the label is followed by every extension
    // in the table.
    if (!all.empty() && all.back() == ')' && all.rfind('(') != std::string::npos)
        all = trimmed(all.substr(0, all.rfind('(')));
    return all + " (" + patterns(audioFileExtensions()) + ");;" + fileFilter(texts.text(kTextMp3Filter), "*.mp3")
        + ";;" + fileFilter(texts.text(kTextWaveFilter), "*.wav") + ";;"
        + fileFilter(texts.text(kTextSoundFileFilter), patterns(soundFileExtensions()));
}

std::string sourceFolderAfter(const std::vector<std::string>& chosen)
{
    if (chosen.empty())
        return {};
    return std::filesystem::path(chosen.back()).parent_path().string();
}

} // namespace layout
