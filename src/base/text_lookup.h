#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/ini_profile.h"

namespace base {

// Every user-visible text by its message number, from the current language
// file's "STRINGS" section with the built-in English table as fallback. The
// application owns one lookup for its whole life; a language switch reloads
// it in place and tells every subscriber, so that the windows apply the new
// texts at once. Reading is safe from any thread, also during a reload.
class TextLookup {
public:
    TextLookup(); // built-in texts only
    explicit TextLookup(std::filesystem::path languageFile);
    // The texts move; subscribers stay with the old object.
    TextLookup(TextLookup&& other) noexcept;
    TextLookup(const TextLookup&) = delete;
    TextLookup& operator=(const TextLookup&) = delete;
    TextLookup& operator=(TextLookup&&) = delete;

    std::filesystem::path languageFile() const;

    // Reads another language file (empty: built-in texts only) and tells
    // every subscriber.
    void reload(std::filesystem::path languageFile);

    // Keeps a listener subscribed while it lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept;
        ~Subscription();

    private:
        friend class TextLookup;
        struct Listeners;
        Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id) : listeners_(std::move(listeners)), id_(id) {}
        void release();
        std::weak_ptr<Listeners> listeners_;
        std::uint64_t id_ = 0;
    };
    // Calls listener on the reloading thread after every reload.
    [[nodiscard]] Subscription subscribe(std::function<void()> listener);

    // "STRINGS" / id, with backslash-n and backslash-t made into a line break
    // and a tab; an empty or missing entry gives the built-in text.
    std::string text(int id) const;
    // Any section and key with the same replacements; an empty or missing
    // entry gives the built-in dialog text (base/builtin_controls.h), empty
    // when there is none.
    std::string lookup(std::string_view section, std::string_view key) const;
    // A dialog control's text or a window's "Title": only backslash-n is
    // replaced (tabs stay as written), with the same built-in fallback.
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
    std::shared_ptr<const IniProfile> language() const;
    std::string entry(std::string_view section, std::string_view key, bool tabs) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const IniProfile> language_;
    std::shared_ptr<Subscription::Listeners> listeners_;
};

// The sequence of printf conversions in a format ("%d", "%s", "%02d" → "d s d").
std::string printfConversions(std::string_view format);
// Replaces backslash-n (and, when wanted, backslash-t) pairs.
std::string expandEscapes(std::string_view text, bool tabs);

} // namespace base
