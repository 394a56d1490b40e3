/*
 * Supplies a verb that reads and writes nothing, and a guard that saves any action it reads,
 * writes an empty one while it lives, and writes the saved action back on destruction.
 */
#include "app/auto_play.h"

namespace app {

namespace {

class NoAutoPlayVerb final : public AutoPlayVerb {
public:
    std::optional<std::string> read() override { return std::nullopt; }
    void write(const std::string&) override {}
};

} // namespace

std::unique_ptr<AutoPlayVerb> systemAutoPlayVerb()
{
    return std::make_unique<NoAutoPlayVerb>();
}

AutoPlaySuppression::AutoPlaySuppression(std::unique_ptr<AutoPlayVerb> verb) : verb_(std::move(verb))
{
    // With nullopt, active_ stays false and the destructor writes nothing, so the default "Play"
    // in saved_ is never written.
    if (std::optional<std::string> current = verb_->read()) {
        saved_ = std::move(*current);
        verb_->write({});
        active_ = true;
    }
}

AutoPlaySuppression::~AutoPlaySuppression()
{
    if (active_)
        verb_->write(saved_);
}

} // namespace app
