#include "layout/general_properties.h"

#include <filesystem>
#include <fstream>

#include "layout/layout_texts.h"
#include "layout/track_list_model.h"

namespace layout {

namespace {
constexpr int kMsgCantOpenFile = 119;
constexpr int kMsgMpegInfo = 129;
constexpr int kMsgPcmInfo = 130;
constexpr int kMsgByteSize = 182;
} // namespace

std::string byteSizeText(const base::TextLookup& texts, std::uint64_t bytes)
{
    std::string text = texts.formatString(kMsgByteSize);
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
        result.error = texts.format(kMsgCantOpenFile, path.c_str());
        return result;
    }
    if (!model.makeLengthExact(row)) {
        result.error = texts.text(kMsgFileError);
        return result;
    }

    const TrackItem& item = model.item(row);
    const bool mp3 = item.fileType == FileType::Mp3;
    GeneralProperties page;
    page.name = item.path;
    page.location = item.path;
    page.type = texts.text(mp3 ? kMsgTypeMp3 : kMsgTypeWave);
    page.size = byteSizeText(texts, size);
    page.length = lengthClock(item.byteLength);
    page.formatCaption = texts.text(mp3 ? kMsgMpegInfo : kMsgPcmInfo);
    page.formatDescription = item.formatDescription;
    result.page = std::move(page);
    return result;
}

} // namespace layout
