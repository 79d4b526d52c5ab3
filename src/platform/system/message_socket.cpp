#include "platform/system/message_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

int millisecondsUntil(MessageSocket::Clock::time_point until)
{
    if (until == MessageSocket::Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - MessageSocket::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

} // namespace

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
        if (ready == 0 && Clock::now() >= until)
            return false;
        if (ready < 0 && errno != EINTR)
            return true; // the next call reports it
    }
}

bool MessageSocket::send(std::string_view message, Clock::time_point until)
{
    const auto awaitRoom = [&](std::size_t) { return waitFor(POLLOUT, until) ? Sending::sent : Sending::stalled; };
    return transmit(message, awaitRoom) == Sending::sent;
}

MessageSocket::Sending MessageSocket::send(std::string_view message, Clock::duration stall, Clock::duration look,
                                           const std::function<bool()>& goOn)
{
    std::size_t taken = 0;
    auto takenAt = Clock::now();
    const auto awaitRoom = [&](std::size_t sent) {
        if (sent != taken)
            taken = sent, takenAt = Clock::now();
        while (goOn()) {
            const auto now = Clock::now();
            if (now >= takenAt + stall)
                return Sending::stalled;
            if (waitFor(POLLOUT, std::min(takenAt + stall, now + look)))
                return Sending::sent;
        }
        return Sending::stopped;
    };
    return transmit(message, awaitRoom);
}

MessageSocket::Sending MessageSocket::transmit(std::string_view message,
                                               const std::function<Sending(std::size_t sent)>& awaitRoom)
{
    char length[8];
    for (int byte = 0; byte < 8; ++byte)
        length[byte] = static_cast<char>(static_cast<std::uint64_t>(message.size()) >> (8 * byte));
    std::size_t sent = 0;
    const std::size_t total = sizeof length + message.size();
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < sizeof length)
            parts[count++] = {length + sent, sizeof length - sent};
        const std::size_t fromMessage = sent > sizeof length ? sent - sizeof length : 0;
        parts[count++] = {const_cast<char*>(message.data()) + fromMessage, message.size() - fromMessage};
        msghdr header{};
        header.msg_iov = parts;
        header.msg_iovlen = count;
        const ssize_t written = ::sendmsg(descriptor, &header, MSG_NOSIGNAL);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Sending verdict = awaitRoom(sent); verdict != Sending::sent)
                return verdict;
        } else
            return Sending::closed;
    }
    return Sending::sent;
}

MessageSocket::Outcome MessageSocket::receive(std::string& message, Clock::time_point until)
{
    while (!failed) {
        if (!sized && headerBytes == sizeof header) {
            std::uint64_t length = 0;
            for (int byte = 0; byte < 8; ++byte)
                length |= std::uint64_t{static_cast<unsigned char>(header[byte])} << (8 * byte);
            if (length > longest) {
                failed = true;
                break;
            }
            body.resize(length);
            sized = true;
        }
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
            if (!waitFor(POLLIN, until))
                return Outcome::timedOut;
        } else {
            failed = true; // the other end has gone, or the socket has failed
            unread = got < 0 && errno == ECONNRESET;
        }
    }
    return Outcome::closed;
}
