#include "base/text_lookup.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/builtin_strings.h"

namespace base {

namespace {
constexpr std::size_t kMaxEntryLength = 1020;
}

TextLookup::TextLookup(std::filesystem::path languageFile) : language_(std::move(languageFile)) {}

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

std::string TextLookup::lookup(std::string_view section, std::string_view key) const
{
    std::string raw = language_.readString(section, key);
    if (raw.size() > kMaxEntryLength)
        raw.resize(kMaxEntryLength);
    return expandEscapes(raw, true);
}

std::string TextLookup::controlText(std::string_view section, std::string_view key) const
{
    std::string raw = language_.readString(section, key);
    if (raw.size() > kMaxEntryLength)
        raw.resize(kMaxEntryLength);
    return expandEscapes(raw, false);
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
        if (i < format.size()) {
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
