#pragma once

#include "Postrel/mail.h"

#include <condition_variable>
#include <functional>
#include <mutex>

/// The e-mails of one engine and their states. The send thread is in `run` while the caller's thread does the rest.
class SendQueue {
public:
    /// Tries one e-mail and returns its new state. No lock is held meanwhile.
    using Deliver = std::function<CMail::emailState(const CMail::emailMessage&, std::wstring& error)>;

    void post(const std::vector<CMail::email>& emails);
    std::vector<CMail::email> status() const;
    void remove(const std::wstring& subject);
    void setStopRequested(bool requested);

    /// Passes over the unsent e-mails until none is left or a stop is requested. False when it gave up because a whole
    /// pass sent nothing.
    bool run(const Deliver& deliver);

private:
    /// A pass shares the e-mails that it works on, so that they can leave the queue at any moment.
    using Emails = std::vector<std::shared_ptr<CMail::email>>;

    Emails beginPass();
    std::size_t sendAll(const Emails& pass, const Deliver& deliver);

    mutable std::mutex mutex;
    std::condition_variable stopChanged;
    Emails queue;
    Emails posted; ///< Not yet taken into the queue by a pass.
    bool stopRequested = false;
};
