/*
 * Carries whole messages over a non-blocking socket, each preceded by its length as eight bytes,
 * lowest first. The send calls pass header and parts to transmit, which writes until the socket is
 * full and then asks a callback whether to go on. startSending and finishSending do the same for a
 * message kept in the object, so the caller can work in between; no other send may start until
 * that message is out, or the bytes of both would mix. receive keeps a half-read message in the
 * object and resumes it at the next call.
 */
#include "platform/system/message_socket.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace {

// Rounded up, so that 0.4 ms left waits 1 ms rather than spinning on 0. One poll gets a minute at
// most, which keeps the value within int; waitFor polls again until the deadline.
int millisecondsUntil(MessageSocket::Clock::time_point until)
{
    if (until == MessageSocket::Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - MessageSocket::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

} // namespace

// The descriptor's other flags stay. Without O_NONBLOCK a read or write could block past the
// deadlines that waitFor keeps.
MessageSocket::MessageSocket(int descriptor, std::size_t longest) : descriptor{descriptor}, longest{longest}
{
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

bool MessageSocket::waitFor(short event, Clock::time_point until) const
{
    while (true) {
        pollfd watched{.fd = descriptor, .events = event, .revents = 0};
        const int timeout = millisecondsUntil(until);
        const int ready = ::poll(&watched, 1, timeout);
        if (ready > 0)
            return true;
        // A poll may end before the deadline: with 150 seconds left it takes rounds of 60, 60 and
        // 30.
        if (ready == 0 && Clock::now() >= until)
            return false;
        if (ready < 0 && errno != EINTR)
            return true; // the next call reports it
    }
}

bool MessageSocket::send(std::string_view message, Clock::time_point until)
{
    return send({message}, until);
}

bool MessageSocket::send(std::initializer_list<std::string_view> parts, Clock::time_point until)
{
    // To transmit, Sending::sent from the callback means that there is room again, not that the
    // message has gone.
    const auto awaitRoom = [&](std::size_t) { return waitFor(POLLOUT, until) ? Sending::sent : Sending::stalled; };
    return transmit(parts, awaitRoom) == Sending::sent;
}

MessageSocket::Sending MessageSocket::send(std::initializer_list<std::string_view> parts, Clock::duration stall,
                                           Clock::duration look, const std::function<bool()>& goOn)
{
    std::size_t taken = 0;
    auto takenAt = Clock::now();
    const auto awaitRoom = [&](std::size_t sent) {
        // Progress since the last call restarts the stall clock, so a slow reader that keeps
        // taking bytes is not given up.
        if (sent != taken)
            taken = sent, takenAt = Clock::now();
        while (goOn()) {
            const auto now = Clock::now();
            if (now >= takenAt + stall)
                return Sending::stalled;
            // With a stall of 30 seconds and a look of 1, goOn is asked about once a second while
            // nothing moves.
            if (waitFor(POLLOUT, std::min(takenAt + stall, now + look)))
                return Sending::sent;
        }
        return Sending::stopped;
    };
    return transmit(parts, awaitRoom);
}

MessageSocket::Sending MessageSocket::transmit(std::initializer_list<std::string_view> parts,
                                               const std::function<Sending(std::size_t sent)>& awaitRoom)
{
    std::uint64_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    char length[8];
    // A size of 300 gives the bytes 2c 01 and six zeros.
    for (int byte = 0; byte < 8; ++byte)
        length[byte] = static_cast<char>(size >> (8 * byte));

    std::vector<iovec> left{{length, sizeof length}};
    // An empty part at the end could be left to send alone, and the resulting 0 would be taken for
    // a closed socket.
    for (const std::string_view part : parts)
        if (!part.empty())
            left.push_back({const_cast<char*>(part.data()), part.size()});
    std::size_t sent = 0;
    for (std::size_t first = 0; first < left.size();) {
        msghdr header{};
        header.msg_iov = left.data() + first;
        header.msg_iovlen = std::min<std::size_t>(left.size() - first, IOV_MAX);
        // MSG_NOSIGNAL turns the SIGPIPE of a vanished reader into an error return.
        const ssize_t written = ::sendmsg(descriptor, &header, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Sending verdict = awaitRoom(sent); verdict != Sending::sent)
                return verdict;
            continue;
        }
        if (written <= 0)
            return Sending::closed;
        sent += static_cast<std::size_t>(written);
        // Past the parts that went whole, into the one that went in part.
        for (auto unaccounted = static_cast<std::size_t>(written); unaccounted > 0;) {
            // When 12 bytes went out of an 8-byte header and a 10-byte part, the header is passed
            // and the part has 6 left.
            const std::size_t taken = std::min(unaccounted, left[first].iov_len);
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + taken;
            left[first].iov_len -= taken;
            unaccounted -= taken;
            if (left[first].iov_len == 0)
                ++first;
        }
    }
    return Sending::sent;
}

void MessageSocket::startSending(std::string message)
{
    for (int byte = 0; byte < 8; ++byte)
        outHeader[byte] = static_cast<char>(std::uint64_t{message.size()} >> (8 * byte));
    outgoing = std::move(message);
    outgoingSent = 0;
    outgoingLeft = true;
    outgoingTakenAt = Clock::now();
    // The result can be left aside: outgoingLeft stays set on a full or closed socket, and
    // finishSending tries again.
    sendSome();
}

MessageSocket::Sending MessageSocket::sendSome()
{
    const std::size_t whole = sizeof outHeader + outgoing.size();
    while (outgoingSent < whole) {
        std::vector<iovec> left;
        if (outgoingSent < sizeof outHeader)
            left.push_back({outHeader + outgoingSent, sizeof outHeader - outgoingSent});
        // outgoingSent counts header and body as one run, so 11 means that 3 bytes of the body
        // have gone.
        const std::size_t bodySent = outgoingSent > sizeof outHeader ? outgoingSent - sizeof outHeader : 0;
        if (bodySent < outgoing.size())
            left.push_back({outgoing.data() + bodySent, outgoing.size() - bodySent});
        msghdr header{};
        header.msg_iov = left.data();
        header.msg_iovlen = left.size();
        const ssize_t written = ::sendmsg(descriptor, &header, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Sending::stalled;
        if (written <= 0)
            return Sending::closed;
        outgoingSent += static_cast<std::size_t>(written);
        outgoingTakenAt = Clock::now();
    }
    outgoing = {};
    outgoingSent = 0;
    outgoingLeft = false;
    return Sending::sent;
}

MessageSocket::Sending MessageSocket::finishSending(Clock::duration stall, Clock::duration look,
                                                    const std::function<bool()>& goOn)
{
    while (true) {
        if (!outgoingLeft)
            return Sending::sent;
        // Stalled from sendSome just means that the socket is full now; the stall limit is judged
        // below.
        if (const Sending sending = sendSome(); sending != Sending::stalled)
            return sending;
        if (!goOn())
            return Sending::stopped;
        const auto now = Clock::now();
        if (now >= outgoingTakenAt + stall)
            return Sending::stalled;
        waitFor(POLLOUT, std::min(outgoingTakenAt + stall, now + look));
    }
}

MessageSocket::Outcome MessageSocket::receive(std::string& message, Clock::time_point until, std::size_t bound)
{
    while (!failed) {
        if (!sized && headerBytes == sizeof header) {
            std::uint64_t length = 0;
            for (int byte = 0; byte < 8; ++byte)
                length |= std::uint64_t{static_cast<unsigned char>(header[byte])} << (8 * byte);
            // The whole length is made room for at once, so a length that no message of the other end may have
            // is refused before anything is held for it.
            if (length > std::min(longest, bound)) {
                // The header is used up and the body still lies in the stream, so no later message
                // could be found; the object stays closed.
                failed = true;
                break;
            }
            body.resize(length);
            sized = true;
        }
        // An empty message ends here without a read, whose 0 for no bytes wanted would look like
        // the other end closing.
        if (sized && bodyBytes == body.size()) {
            message = std::move(body);
            body = {};
            headerBytes = bodyBytes = 0;
            sized = false;
            return Outcome::received;
        }
        char* target = sized ? body.data() + bodyBytes : header + headerBytes;
        const std::size_t wanted = sized ? body.size() - bodyBytes : sizeof header - headerBytes;
        const ssize_t got = ::read(descriptor, target, wanted);
        if (got > 0)
            (sized ? bodyBytes : headerBytes) += static_cast<std::size_t>(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline counts once the socket is empty, so data already there is taken even
            // when the deadline has passed.
            if (!waitFor(POLLIN, until))
                return Outcome::timedOut;
        } else {
            failed = true; // the other end has gone, or the socket has failed
            // On a local socket a reset says that the other end closed without reading all that it
            // was sent.
            unread = got < 0 && errno == ECONNRESET;
        }
    }
    return Outcome::closed;
}

std::size_t MessageSocket::untaken() const
{
    // A local socket counts what it has sent until the other end has read it.
    int bytes = 0;
    return ::ioctl(descriptor, SIOCOUTQ, &bytes) == 0 && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

bool MessageSocket::otherEndGone() const
{
    // A hang-up is told whatever is asked for.
    pollfd watched{.fd = descriptor, .events = 0, .revents = 0};
    // The zero timeout makes this a look without waiting.
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR)) != 0;
}
