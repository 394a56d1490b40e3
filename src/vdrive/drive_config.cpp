#include "vdrive/drive_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "base/text_util.h"
#include "base/writable_dirs.h"
#include "vdrive/messages.h"

namespace vdrive {

namespace {

std::optional<bool> parseBool(std::string_view value)
{
    std::string v = base::toLowerAscii(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1")
        return true;
    if (v == "no" || v == "false" || v == "off" || v == "0")
        return false;
    return std::nullopt;
}

std::optional<long long> parseInteger(std::string_view value, long long low, long long high)
{
    std::string v = base::trim(value);
    if (v.empty())
        return std::nullopt;
    std::size_t at = v[0] == '-' || v[0] == '+' ? 1 : 0;
    if (at == v.size() || v.size() > 12)
        return std::nullopt;
    for (std::size_t i = at; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return std::nullopt;
    long long number = std::stoll(v);
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

std::vector<std::string> splitList(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : value) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

std::filesystem::path resolve(const std::filesystem::path& base, std::string_view value)
{
    std::filesystem::path p{std::string(value)};
    return p.is_absolute() ? p : base / p;
}

// Two hexadecimal digits.
std::optional<std::uint8_t> parseHexByte(std::string_view two)
{
    unsigned value = 0;
    for (char c : two) {
        char lower = static_cast<char>(c | 0x20);
        int digit = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint8_t>(value);
}

// "KK/AA/QQ" in hexadecimal, with a sense key other than NO SENSE.
std::optional<Sense> parseSense(std::string_view text)
{
    if (text.size() != 8 || text[2] != '/' || text[5] != '/')
        return std::nullopt;
    auto hex = parseHexByte;
    auto key = hex(text.substr(0, 2));
    auto asc = hex(text.substr(3, 2));
    auto ascq = hex(text.substr(6, 2));
    if (!key || !asc || !ascq || *key > 0x0F || *key == 0)
        return std::nullopt;
    return Sense{*key, *asc, *ascq};
}

// "<what> [once|always]": the words, and the repeat (once when not given).
std::optional<std::pair<std::string, Repeat>> withRepeat(std::string_view value)
{
    auto items = splitList(value);
    if (items.empty() || items.size() > 2)
        return std::nullopt;
    Repeat repeat = Repeat::Once;
    if (items.size() == 2) {
        std::string word = base::toLowerAscii(items[1]);
        if (word == "always")
            repeat = Repeat::Always;
        else if (word != "once")
            return std::nullopt;
    }
    return std::pair{items[0], repeat};
}

// Every key of a drive section, each stated once: its name and how its value
// is read into which member, within which limits.
template <class> struct MemberOf;
template <class Owner, class Value> struct MemberOf<Value Owner::*> {
    using Type = Owner;
};

template <class Owner> Owner& part(VirtualDriveConfig& drive);
template <> VirtualDriveConfig& part(VirtualDriveConfig& drive) { return drive; }
template <> MediumSpec& part(VirtualDriveConfig& drive) { return drive.medium; }
template <> FaultSpec& part(VirtualDriveConfig& drive) { return drive.faults; }

template <auto Member> auto& field(VirtualDriveConfig& drive)
{
    return part<typename MemberOf<decltype(Member)>::Type>(drive).*Member;
}

using Apply = bool (*)(VirtualDriveConfig& drive, const std::filesystem::path& folder, std::string_view value);

struct Key {
    std::string_view name;
    Apply apply;
};

template <auto Member, std::size_t MaxBytes>
bool text(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    if (value.size() > MaxBytes)
        return false;
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E)
            return false;
    field<Member>(d) = std::string(value);
    return true;
}

template <auto Member>
bool flag(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto b = parseBool(value);
    if (b)
        field<Member>(d) = *b;
    return b.has_value();
}

template <auto Member, long long Low, long long High>
bool integer(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto n = parseInteger(value, Low, High);
    if (n)
        field<Member>(d) = static_cast<std::remove_reference_t<decltype(field<Member>(d))>>(*n);
    return n.has_value();
}

template <auto Member, long long Low, long long High>
bool optionalInteger(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto n = parseInteger(value, Low, High);
    if (n)
        field<Member>(d) = static_cast<int>(*n);
    return n.has_value();
}

template <auto Member, long long Low, long long High>
bool numberSet(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    std::set<int> numbers;
    for (const auto& item : splitList(value)) {
        auto n = parseInteger(item, Low, High);
        if (!n)
            return false;
        numbers.insert(static_cast<int>(*n));
    }
    field<Member>(d) = numbers;
    return true;
}

template <auto Member>
bool path(VirtualDriveConfig& d, const std::filesystem::path& folder, std::string_view value)
{
    field<Member>(d) = resolve(folder, value);
    return !value.empty();
}

template <auto Member>
bool senseFault(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto parts = withRepeat(value);
    auto sense = parts ? parseSense(parts->first) : std::nullopt;
    if (sense)
        field<Member>(d) = SenseFault{*sense, parts->second};
    return sense.has_value();
}

template <auto Member>
bool blockFault(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto parts = withRepeat(value);
    auto lba = parts ? parseInteger(parts->first, -500000, 500000) : std::nullopt;
    if (lba)
        field<Member>(d) = BlockFault{static_cast<int>(*lba), parts->second};
    return lba.has_value();
}

template <bool LeadIn>
bool msf(Msf& target, std::string_view value)
{
    auto m = parseMsf(value);
    if (!m || m->minute > 99 || (LeadIn && m->minute < 80))
        return false;
    target = *m;
    return true;
}

bool medium(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto kind = parseMediumKind(value);
    if (kind)
        d.medium.kind = *kind;
    return kind.has_value();
}

bool capacity(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto minutes = parseInteger(value, 74, 80);
    if (!minutes || (*minutes != 74 && *minutes != 80))
        return false;
    d.medium.capacityMinutes = static_cast<int>(*minutes);
    return true;
}

bool leadInStart(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    return msf<true>(d.medium.leadInStart, value);
}

bool lastLeadOutStart(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    Msf m;
    if (!msf<false>(m, value))
        return false;
    d.medium.lastLeadOutStart = m;
    return true;
}

bool writeModes(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    bool sao = false;
    bool raw = false;
    for (const auto& item : splitList(value)) {
        std::string mode = base::toLowerAscii(item);
        if (mode == "sao")
            sao = true;
        else if (mode == "raw")
            raw = true;
        else
            return false;
    }
    d.sessionAtOnce = sao;
    d.raw = raw;
    return true;
}

bool rawBlockTypes(VirtualDriveConfig& d, const std::filesystem::path& folder, std::string_view value)
{
    return numberSet<&VirtualDriveConfig::rawBlockTypes, 1, 3>(d, folder, value) && !d.rawBlockTypes.empty();
}

bool namePattern(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    d.namePattern = std::string(value);
    return !value.empty() && value.find('/') == std::string_view::npos;
}

constexpr long long kMaxReads = 100000;

// "L [N|always]": the block, and how many of its reads are unstable.
bool unstableRead(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto items = splitList(value);
    if (items.empty() || items.size() > 2)
        return false;
    auto lba = parseInteger(items[0], -500000, 500000);
    if (!lba)
        return false;
    UnstableRead unstable{static_cast<int>(*lba), 1, false};
    if (items.size() == 2) {
        if (base::toLowerAscii(items[1]) == "always") {
            unstable.always = true;
        } else {
            auto reads = parseInteger(items[1], 1, kMaxReads);
            if (!reads)
                return false;
            unstable.reads = static_cast<int>(*reads);
        }
    }
    d.faults.unstableRead = unstable;
    return true;
}

bool bufferKb(VirtualDriveConfig& d, const std::filesystem::path&, std::string_view value)
{
    auto kb = parseInteger(value, 64, 65536);
    if (kb)
        d.bufferBytes = static_cast<std::size_t>(*kb) * 1024;
    return kb.has_value();
}

constexpr long long kMaxCount = 100000;

constexpr Key kKeys[] = {
    {"vendor", text<&VirtualDriveConfig::vendor, 8>},
    {"product", text<&VirtualDriveConfig::product, 16>},
    {"revision", text<&VirtualDriveConfig::revision, 4>},
    {"writer", flag<&VirtualDriveConfig::writer>},
    {"medium", medium},
    {"image", path<&MediumSpec::image>},
    {"capacity", capacity},
    {"lead_in_start", leadInStart},
    {"last_lead_out_start", lastLeadOutStart},
    {"not_blank", flag<&FaultSpec::notBlank>},
    {"write_modes", writeModes},
    {"raw_block_types", rawBlockTypes},
    {"image_folder", path<&VirtualDriveConfig::imageFolder>},
    {"name_pattern", namePattern},
    {"image_recorder", flag<&VirtualDriveConfig::imageRecorder>},
    {"state", flag<&VirtualDriveConfig::persistState>},
    {"speed", integer<&VirtualDriveConfig::speed, 0, 100>},
    {"buffer_kb", bufferKb},
    {"read_offset", integer<&VirtualDriveConfig::readOffset, -3000, 3000>},
    {"write_offset", integer<&VirtualDriveConfig::writeOffset, -3000, 3000>},
    {"read_cache_kb", integer<&VirtualDriveConfig::readCacheKb, 0, 65536>},
    {"spin_up_ms", integer<&VirtualDriveConfig::spinUpMs, 0, 60000>},
    {"min_track_seconds", integer<&VirtualDriveConfig::minTrackSeconds, 0, 60>},
    {"cd_text_checks", flag<&VirtualDriveConfig::cdTextChecks>},
    {"busy_cue_sheet", integer<&FaultSpec::busyCueSheet, 0, kMaxCount>},
    {"busy_write", integer<&FaultSpec::busyWrite, 0, kMaxCount>},
    {"busy_after_blank", integer<&FaultSpec::busyAfterBlank, 0, kMaxCount>},
    {"busy_after_lead_out", integer<&FaultSpec::busyAfterLeadOut, 0, kMaxCount>},
    {"busy_ascq", optionalInteger<&FaultSpec::busyAscq, 7, 8>},
    {"sync_cache_fault", senseFault<&FaultSpec::syncCache>},
    {"after_writes_fault", senseFault<&FaultSpec::afterWrites>},
    {"blank_poll_fault", senseFault<&FaultSpec::blankPoll>},
    {"write_error_lba", blockFault<&FaultSpec::writeError>},
    {"read_error_lba", blockFault<&FaultSpec::readError>},
    {"corrupt_read_lba", blockFault<&FaultSpec::corruptRead>},
    {"corrupt_write_lba", blockFault<&FaultSpec::corruptWrite>},
    {"unstable_read_lba", unstableRead},
    {"refuse_speeds", numberSet<&FaultSpec::refusedSpeeds, 0, 100>},
};

const Key* findKey(std::string_view name)
{
    for (const auto& key : kKeys)
        if (key.name == name)
            return &key;
    return nullptr;
}

ConfigError errorAt(const std::filesystem::path& file, int line, int id, std::string argument)
{
    return ConfigError{file, line, id, std::move(argument)};
}

} // namespace

Msf MediumSpec::lastPossibleLeadOutStart() const
{
    if (lastLeadOutStart)
        return *lastLeadOutStart;
    return capacityMinutes == 74 ? Msf{74, 0, 0} : Msf{79, 59, 74};
}

std::filesystem::path VirtualDriveConfig::stateFile() const
{
    if (!persistState || imageFolder.empty())
        return {};
    std::string file;
    for (char c : name)
        file.push_back(c == '/' || c == '\\' ? '_' : c);
    return imageFolder / (file + ".state");
}

ConfigLoad parseDriveConfigs(std::string_view text, const std::filesystem::path& file)
{
    ConfigLoad load;
    std::filesystem::path folder = file.parent_path();
    std::vector<int> sectionLines;
    auto fail = [&](ConfigError error) {
        load.drives.clear();
        load.error = std::move(error);
        return load;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        std::string line = base::trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
            std::string name = base::trim(std::string_view(line).substr(1, line.size() - 2));
            if (name.empty())
                return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
            for (const auto& d : load.drives)
                if (base::equalsIgnoreCase(d.name, name))
                    return fail(errorAt(file, lineNumber, msg::kConfigDuplicateDrive, name));
            VirtualDriveConfig drive;
            drive.name = name;
            drive.imageFolder = folder / "images";
            load.drives.push_back(drive);
            sectionLines.push_back(lineNumber);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
        std::string key = base::toLowerAscii(base::trim(std::string_view(line).substr(0, eq)));
        std::string value = base::trim(std::string_view(line).substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (load.drives.empty())
            return fail(errorAt(file, lineNumber, msg::kConfigOutsideSection, key));
        const Key* known = findKey(key);
        if (!known)
            return fail(errorAt(file, lineNumber, msg::kConfigUnknownKey, key));
        if (!known->apply(load.drives.back(), folder, value))
            return fail(errorAt(file, lineNumber, msg::kConfigBadValue, line));
    }
    for (std::size_t i = 0; i < load.drives.size(); ++i) {
        const auto& d = load.drives[i];
        if (needsImage(d.medium.kind) && d.medium.image.empty())
            return fail(errorAt(file, sectionLines[i], msg::kConfigNeedsImage, d.name));
    }
    return load;
}

ConfigLoad loadDriveConfigs(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    auto absolute = std::filesystem::absolute(file, ec);
    if (!ec && absolute != file)
        return loadDriveConfigs(absolute);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ConfigLoad{{}, errorAt(file, 0, msg::kConfigUnreadable, file.string())};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseDriveConfigs(buffer.str(), file);
}

std::filesystem::path writableConfigDir(const std::optional<std::filesystem::path>& given)
{
    return base::resolveWritableDirs(base::programDirectory(), given.value_or(std::filesystem::path()),
                                     base::Environment::fromProcess())
        .configDir;
}

std::filesystem::path defaultConfigFile(const std::optional<std::filesystem::path>& given)
{
    return writableConfigDir(given) / kConfigFileName;
}

} // namespace vdrive
