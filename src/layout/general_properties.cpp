#include "layout/general_properties.h"

#include <filesystem>
#include <fstream>

#include "layout/layout_messages.h"
#include "layout/track_list_model.h"
#include "audio/audio_messages.h"

namespace layout {

namespace {

struct TypeTexts {
    int type;
    int formatCaption;
};

TypeTexts typeTexts(FileType type)
{
    switch (type) {
    case FileType::Mp3:
        return {kTextTypeMp3, kTextMpegInfo};
    case FileType::Flac:
        return {kTextTypeFlac, kTextPcmInfo};
    case FileType::Aiff:
        return {kTextTypeAiff, kTextPcmInfo};
    case FileType::OggVorbis:
        return {kTextTypeVorbis, kTextCodecInfo};
    case FileType::Opus:
        return {kTextTypeOpus, kTextCodecInfo};
    case FileType::Wave:
    case FileType::None:
        break;
    }
    return {kTextTypeWave, kTextPcmInfo};
}

} // namespace

std::string byteSizeText(const base::TextLookup& texts, std::uint64_t bytes)
{
    std::string text = texts.formatString(kTextByteSize);
    const std::size_t at = text.find("%d");
    if (at == std::string::npos)
        return text;
    return text.replace(at, 2, std::to_string(bytes));
}

GeneralPropertiesResult generalProperties(TrackListModel& model, std::size_t row, const base::TextLookup& texts)
{
    GeneralPropertiesResult result;
    const std::string path = model.item(row).path;
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!file || ec) {
        result.error = texts.format(audio::kTextCantOpenFileLine, path.c_str());
        return result;
    }
    if (!model.makeLengthExact(row)) {
        result.error = texts.text(kTextFileError);
        return result;
    }

    const TrackItem& item = model.item(row);
    const TypeTexts typeText = typeTexts(item.fileType);
    GeneralProperties page;
    page.name = std::filesystem::path(item.path).filename().string();
    page.location = item.path;
    page.type = texts.text(typeText.type);
    page.size = byteSizeText(texts, size);
    page.length = lengthClock(item.byteLength);
    page.formatCaption = texts.text(typeText.formatCaption);
    page.formatDescription = item.describeFormat ? item.describeFormat(texts) : item.formatDescription;
    result.page = std::move(page);
    return result;
}

} // namespace layout
