#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/prompter.h"

namespace testsupport {

// A prompter whose answers a test sets again between steps: it answers from
// the script in order (Ok once the script has run out) and remembers every
// question since the script was set.
class QuestionScript final : public base::Prompter {
public:
    base::Answer ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                     base::Icon icon) override
    {
        asked.push_back({text, caption, buttons, icon});
        if (answers.empty())
            return base::Answer::Ok;
        const base::Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    void script(std::initializer_list<base::Answer> next)
    {
        answers = next;
        asked.clear();
    }

    std::deque<base::Answer> answers;
    std::vector<base::ScriptedPrompter::Question> asked;
};

} // namespace testsupport
