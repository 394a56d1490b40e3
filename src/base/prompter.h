#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace base {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Asks the user a question and waits for the answer (a message box in the
// GUI, flags or the terminal in the command line, a script in tests).
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer ask(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) = 0;
};

// Answers from a script, in order; when the script runs out it answers
// the fallback. Remembers every question asked.
class ScriptedPrompter final : public Prompter {
public:
    struct Question {
        std::string text;
        std::string caption;
        Buttons buttons;
        Icon icon;
    };

    explicit ScriptedPrompter(std::vector<Answer> script = {}, Answer fallback = Answer::Cancel)
        : script_(script.begin(), script.end()), fallback_(fallback)
    {
    }

    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override
    {
        std::lock_guard lock(mutex_);
        asked_.push_back({text, caption, buttons, icon});
        if (script_.empty())
            return fallback_;
        Answer a = script_.front();
        script_.pop_front();
        return a;
    }

    std::vector<Question> asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    Answer fallback_;
    std::vector<Question> asked_;
};

} // namespace base
