#pragma once
#include <chrono>
#include <functional>

#include "burn/burn_session.h"
#include "base/message_queue.h"

// Plays the dialog's part for a burn session in tests: hands it the
// messages its workers post.
namespace testsupport {

// Handles messages until done() holds or the time is up; the result of done().
inline bool runSessionUntil(burn::BurnSession& session, base::MessageQueue& messages,
                            const std::function<bool()>& done, std::chrono::seconds limit,
                            std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        messages.dispatch([&](const base::Message& m) { session.handle(m); }, poll);
    return done();
}

// Runs the session to its end, then waits for its workers and handles the
// reports still on their way. False when it did not end in time.
inline bool runSessionToEnd(burn::BurnSession& session, base::MessageQueue& messages, std::chrono::seconds limit)
{
    if (!runSessionUntil(session, messages, [&] { return session.ended(); }, limit, std::chrono::milliseconds(20)))
        return false;
    session.waitForWorkers();
    messages.dispatch([&](const base::Message& m) { session.handle(m); }, std::chrono::milliseconds(0));
    return true;
}

} // namespace testsupport
