#include "base/text_lookup.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/builtin_controls.h"
#include "base/builtin_strings.h"
#include "base/text_util.h"

namespace base {

namespace {

constexpr std::size_t kMaxEntryLength = 1020;

std::shared_ptr<const IniProfile> loadProfile(std::filesystem::path languageFile)
{
    if (languageFile.empty())
        return std::make_shared<const IniProfile>();
    return std::make_shared<const IniProfile>(std::move(languageFile));
}

} // namespace

struct TextLookup::Subscription::Listeners {
    std::mutex mutex;
    std::uint64_t next = 0;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> entries;
};

TextLookup::TextLookup()
    : language_(std::make_shared<const IniProfile>()), listeners_(std::make_shared<Subscription::Listeners>())
{
}

TextLookup::TextLookup(std::filesystem::path languageFile)
    : language_(loadProfile(std::move(languageFile))), listeners_(std::make_shared<Subscription::Listeners>())
{
}

TextLookup::TextLookup(TextLookup&& other) noexcept
    : language_(other.language()), listeners_(std::make_shared<Subscription::Listeners>())
{
}

std::shared_ptr<const IniProfile> TextLookup::language() const
{
    std::lock_guard lock(mutex_);
    return language_;
}

std::filesystem::path TextLookup::languageFile() const
{
    return language()->path();
}

void TextLookup::reload(std::filesystem::path languageFile)
{
    std::shared_ptr<const IniProfile> loaded = loadProfile(std::move(languageFile));
    {
        std::lock_guard lock(mutex_);
        language_ = std::move(loaded);
    }
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard lock(listeners_->mutex);
        for (const auto& entry : listeners_->entries)
            toCall.push_back(entry.second);
    }
    for (const auto& listener : toCall)
        listener();
}

TextLookup::Subscription TextLookup::subscribe(std::function<void()> listener)
{
    std::lock_guard lock(listeners_->mutex);
    const std::uint64_t id = ++listeners_->next;
    listeners_->entries.emplace_back(id, std::move(listener));
    return Subscription(listeners_, id);
}

TextLookup::Subscription& TextLookup::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        release();
        listeners_ = std::move(other.listeners_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

TextLookup::Subscription::~Subscription()
{
    release();
}

void TextLookup::Subscription::release()
{
    if (auto listeners = listeners_.lock()) {
        std::lock_guard lock(listeners->mutex);
        std::erase_if(listeners->entries, [this](const auto& entry) { return entry.first == id_; });
    }
    listeners_.reset();
}

std::string expandEscapes(std::string_view text, bool tabs)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (tabs && text[i + 1] == 't') {
                out += '\t';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string TextLookup::entry(std::string_view section, std::string_view key, bool tabs) const
{
    std::string translated = expandEscapes(cutUtf8(language()->readString(section, key), kMaxEntryLength), tabs);
    if (!translated.empty())
        return translated;
    return std::string(builtinControlText(section, key));
}

std::string TextLookup::lookup(std::string_view section, std::string_view key) const
{
    return entry(section, key, true);
}

std::string TextLookup::controlText(std::string_view section, std::string_view key) const
{
    return entry(section, key, false);
}

std::string TextLookup::text(int id) const
{
    std::string translated = lookup("STRINGS", std::to_string(id));
    if (!translated.empty())
        return translated;
    return std::string(builtinText(id));
}

std::string printfConversions(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // flags, width, precision, length modifiers
        while (i < format.size() && std::strchr("-+ #0123456789.*hlLqjzt'", format[i]) != nullptr) {
            if (format[i] == '*')
                out += '*';
            ++i;
        }
        if (i >= format.size()) {
            // A lone "%" (or "%-") at the end is no conversion a caller can
            // supply; mark it so that such a text never matches.
            out += "? ";
            break;
        }
        {
            char c = format[i];
            // lengths matter too: %ld and %d read different argument sizes
            std::size_t start = format.rfind('%', i);
            for (std::size_t k = start + 1; k < i; ++k)
                if (std::strchr("hlLqjzt", format[k]))
                    out += format[k];
            out += c;
            out += ' ';
        }
    }
    return out;
}

std::string TextLookup::formatString(int id) const
{
    std::string builtin(builtinText(id));
    std::string translated = lookup("STRINGS", std::to_string(id));
    if (translated.empty())
        return builtin;
    if (printfConversions(translated) != printfConversions(builtin))
        return builtin;
    return translated;
}

} // namespace base
