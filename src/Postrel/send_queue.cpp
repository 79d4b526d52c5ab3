#include "Postrel/send_queue.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::seconds pauseBeforeRetry{1};

} // namespace

void SendQueue::post(const std::vector<CMail::email>& emails)
{
    const std::lock_guard lock{mutex};
    for (const auto& email : emails)
        posted.push_back(std::make_shared<CMail::email>(email));
}

std::vector<CMail::email> SendQueue::status() const
{
    const std::lock_guard lock{mutex};
    std::vector<CMail::email> copies;
    for (const Emails* list : {&queue, &posted})
        for (const auto& email : *list)
            copies.push_back(*email);
    return copies;
}

void SendQueue::remove(const std::wstring& subject)
{
    const std::lock_guard lock{mutex};
    for (Emails* list : {&queue, &posted})
        std::erase_if(*list, [&](const auto& email) { return email->message.subject == subject; });
}

void SendQueue::setStopRequested(bool requested)
{
    const std::lock_guard lock{mutex};
    stopRequested = requested;
    stopChanged.notify_all();
}

bool SendQueue::run(const Deliver& deliver)
{
    for (Emails pass = beginPass(); !pass.empty(); pass = beginPass()) {
        const std::size_t sentCount = sendAll(pass, deliver);
        std::unique_lock lock{mutex};
        if (stopRequested || sentCount == pass.size())
            continue;
        if (sentCount == 0)
            return false;
        stopChanged.wait_for(lock, pauseBeforeRetry, [this] { return stopRequested; });
    }
    return true;
}

/// The e-mails to try next; none when the run is to stop.
SendQueue::Emails SendQueue::beginPass()
{
    const std::lock_guard lock{mutex};
    for (const auto& email : posted) {
        email->state = CMail::pending;
        queue.push_back(email);
    }
    posted.clear();

    Emails unsent;
    if (!stopRequested)
        std::ranges::copy_if(queue, std::back_inserter(unsent),
                             [](const auto& email) { return email->state != CMail::sent; });
    return unsent;
}

std::size_t SendQueue::sendAll(const Emails& pass, const Deliver& deliver)
{
    std::size_t sentCount = 0;
    for (const auto& email : pass) {
        std::unique_lock lock{mutex};
        if (stopRequested) {
            email->state = CMail::terminated;
            email->error = L"Email terminated";
            break;
        }
        if (std::ranges::find(queue, email) == queue.end())
            continue; // deleted since the pass began
        email->state = CMail::sending;
        email->error.clear();

        lock.unlock();
        std::wstring error;
        const CMail::emailState state = deliver(email->message, error);
        lock.lock();

        email->state = state;
        email->error = error;
        sentCount += state == CMail::sent;
    }
    return sentCount;
}
