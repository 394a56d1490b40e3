#include "vdrive/image_sink.h"

#include <system_error>

#include "vdrive/cue_text_writer.h"

namespace vdrive {

namespace {

bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

ImageSink::ImageSink(std::filesystem::path base, bool withSubchannel)
    : base_(std::move(base)), withSubchannel_(withSubchannel)
{
}

std::unique_ptr<ImageSink> ImageSink::open(const std::filesystem::path& base, bool withSubchannel)
{
    std::error_code ec;
    std::filesystem::create_directories(base.parent_path(), ec);
    std::unique_ptr<ImageSink> sink(new ImageSink(base, withSubchannel));
    sink->bin_.open(sink->withExtension(".bin", true), std::ios::binary | std::ios::trunc);
    if (!sink->bin_)
        return nullptr;
    if (withSubchannel) {
        sink->sub_.open(sink->withExtension(".sub", true), std::ios::binary | std::ios::trunc);
        if (!sink->sub_)
            return nullptr;
    }
    return sink;
}

ImageSink::~ImageSink()
{
    if (!finished_)
        discard();
}

std::filesystem::path ImageSink::withExtension(const char* extension, bool part) const
{
    auto path = base_;
    path += extension;
    if (part)
        path += ".part";
    return path;
}

bool ImageSink::appendAudio(std::span<const std::uint8_t> sectors)
{
    bin_.write(reinterpret_cast<const char*>(sectors.data()), static_cast<std::streamsize>(sectors.size()));
    return static_cast<bool>(bin_);
}

bool ImageSink::appendSubchannel(std::span<const std::uint8_t> sub96)
{
    sub_.write(reinterpret_cast<const char*>(sub96.data()), static_cast<std::streamsize>(sub96.size()));
    return static_cast<bool>(sub_);
}

std::optional<std::filesystem::path> ImageSink::commit(const DiscLayout& layout, const std::vector<CdTextPack>& packs)
{
    bin_.close();
    if (withSubchannel_)
        sub_.close();
    if (!bin_ || (withSubchannel_ && !sub_)) {
        discard();
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::rename(withExtension(".bin", true), withExtension(".bin", false), ec);
    if (withSubchannel_ && !ec)
        std::filesystem::rename(withExtension(".sub", true), withExtension(".sub", false), ec);
    std::string cdtName;
    if (!ec && !packs.empty()) {
        std::string bytes;
        for (const auto& p : packs)
            bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
        cdtName = withExtension(".cdt", false).filename().string();
        if (!writeWholeFile(withExtension(".cdt", false), bytes))
            ec = std::make_error_code(std::errc::io_error);
    }
    auto cue = withExtension(".cue", false);
    if (!ec && !writeWholeFile(cue, cueText(layout, withExtension(".bin", false).filename().string(), cdtName)))
        ec = std::make_error_code(std::errc::io_error);
    finished_ = true;
    if (ec)
        return std::nullopt;
    return cue;
}

void ImageSink::discard()
{
    bin_.close();
    sub_.close();
    std::error_code ec;
    std::filesystem::remove(withExtension(".bin", true), ec);
    std::filesystem::remove(withExtension(".sub", true), ec);
    finished_ = true;
}

} // namespace vdrive
