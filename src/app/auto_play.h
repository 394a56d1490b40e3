#pragma once
#include <memory>
#include <optional>
#include <string>

// Keeping the desktop from starting a player for an audio CD that is
// inserted while Sonatrix burns or imports.
namespace app {

// The system's default action for an inserted audio CD.
class AutoPlayVerb {
public:
    virtual ~AutoPlayVerb() = default;
    // The current action; nothing when the system has no such setting.
    virtual std::optional<std::string> read() = 0;
    virtual void write(const std::string& verb) = 0;
};

// Linux has no such system-wide setting (the desktops keep their own, per
// user), so reading finds nothing and nothing is ever changed.
std::unique_ptr<AutoPlayVerb> systemAutoPlayVerb();

// Clears the action while it lives and writes the saved one back when it
// ends; changes nothing when the action could not be read.
class AutoPlaySuppression {
public:
    explicit AutoPlaySuppression(std::unique_ptr<AutoPlayVerb> verb);
    ~AutoPlaySuppression();
    AutoPlaySuppression(const AutoPlaySuppression&) = delete;
    AutoPlaySuppression& operator=(const AutoPlaySuppression&) = delete;

    bool active() const { return active_; }

private:
    std::unique_ptr<AutoPlayVerb> verb_;
    std::string saved_ = "Play";
    bool active_ = false;
};

} // namespace app
