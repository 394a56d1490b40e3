#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/ini_profile.h"

namespace base {

// Every user-visible text by its message number, from the current language
// file's "STRINGS" section with the built-in English table as fallback.
class TextLookup {
public:
    TextLookup() = default; // built-in texts only
    explicit TextLookup(std::filesystem::path languageFile);

    const std::filesystem::path& languageFile() const { return language_.path(); }

    // "STRINGS" / id, with backslash-n and backslash-t made into a line break
    // and a tab; an empty or missing entry gives the built-in text.
    std::string text(int id) const;
    // Any section and key with the same replacements; empty when missing.
    std::string lookup(std::string_view section, std::string_view key) const;
    // A dialog control's text: only backslash-n is replaced.
    std::string controlText(std::string_view section, std::string_view key) const;

    // The printf format for a message: the translated text only when its
    // conversions are the same as the built-in text's, so that a language
    // file can never make the formatting read arguments that are not there.
    std::string formatString(int id) const;

    template <typename... Args>
    std::string format(int id, Args... args) const
    {
        std::string fmt = formatString(id);
        if constexpr (sizeof...(Args) == 0) {
            return fmt;
        } else {
            int n = std::snprintf(nullptr, 0, fmt.c_str(), args...);
            if (n < 0)
                return fmt;
            std::string out(static_cast<std::size_t>(n) + 1, '\0');
            std::snprintf(out.data(), out.size(), fmt.c_str(), args...);
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
    }

private:
    IniProfile language_;
};

// The sequence of printf conversions in a format ("%d", "%s", "%02d" → "d s d").
std::string printfConversions(std::string_view format);
// Replaces backslash-n (and, when wanted, backslash-t) pairs.
std::string expandEscapes(std::string_view text, bool tabs);

} // namespace base
