#include "layout/candidate_batches.h"

#include <utility>

#include "layout/layout_messages.h"

namespace layout {

void CandidateBatches::add(TrackItem item)
{
    if (waiting_.empty())
        oldest_ = Clock::now();
    waiting_.push_back(std::move(item));
    if (!sentAny_ || waiting_.size() >= kBatchSize)
        sendAll();
}

void CandidateBatches::sendIfDue()
{
    if (!waiting_.empty() && Clock::now() - oldest_ >= kMaxWait)
        sendAll();
}

void CandidateBatches::sendAll()
{
    if (waiting_.empty())
        return;
    base::Message m;
    m.id = kMsgSearchCandidate;
    m.lParam = runId_;
    m.payload = std::exchange(waiting_, {});
    sentAny_ = true;
    window_.send(std::move(m));
}

} // namespace layout
