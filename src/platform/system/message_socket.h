#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

/// Whole messages over a local stream socket between two processes of ours: each is its length in eight bytes and
/// then its bytes. One thread may send while another receives.
class MessageSocket {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { received, timedOut, closed };

    /// Makes the descriptor non-blocking, and leaves it open when it goes. A message longer than `longest` is taken
    /// as the other end's failure, and closes this end for receiving.
    MessageSocket(int descriptor, std::size_t longest);

    /// False once the other end has gone, or when the time has passed first.
    bool send(std::string_view message, Clock::time_point until = Clock::time_point::max());
    /// One message made of the parts, each sent from where it lies.
    bool send(std::initializer_list<std::string_view> parts, Clock::time_point until = Clock::time_point::max());

    enum class Sending { sent, closed, stalled, stopped };
    /// The parts as one message, but given up (stalled) once the other end has taken nothing of it for `stall`: a
    /// peer that is frozen, or stuck, never makes room. While it waits for room, `goOn` is asked at least every
    /// `look`; false stops the send. A message given up part way leaves the stream to the other end of no further use.
    Sending send(std::initializer_list<std::string_view> parts, Clock::duration stall, Clock::duration look,
                 const std::function<bool()>& goOn);

    /// A message that need not go at once: what the socket takes now goes, and the rest with finishSending. No other
    /// message is sent until it has all gone.
    void startSending(std::string message);
    /// The rest of the message started, given up (stalled) once the other end has taken nothing of it for `stall`,
    /// counted over this call and the ones before; `look` and `goOn` as for send. Stopped, it may be taken up again.
    Sending finishSending(Clock::duration stall, Clock::duration look, const std::function<bool()>& goOn);
    /// Some of the message started has not yet gone.
    bool sendingLeft() const { return outgoingLeft; }

    /// A wait that times out may be taken up again: what has arrived of a message is kept. A message longer than
    /// `bound` is the other end's failure as one longer than `longest` is, refused as its length comes and before
    /// room is made for it; each call until a message is received gives the same bound.
    Outcome receive(std::string& message, Clock::time_point until = Clock::time_point::max(),
                    std::size_t bound = SIZE_MAX);

    /// The bytes that this end has sent and the other end has not yet read.
    std::size_t untaken() const;

    /// The other end has closed, as seen now without waiting: a message sent now would not reach it.
    bool otherEndGone() const;

    /// Once closed: whether the other end went without reading all that this end had sent it.
    bool leftUnread() const { return unread; }

private:
    /// Writes the message made of the parts, asking `awaitRoom` with the bytes sent so far whenever the socket is
    /// full; anything but `sent` from it gives up.
    Sending transmit(std::initializer_list<std::string_view> parts,
                     const std::function<Sending(std::size_t sent)>& awaitRoom);
    /// False once the time has passed.
    bool waitFor(short event, Clock::time_point until) const;
    /// As much of the message started as the socket takes now; closed once the other end has gone.
    Sending sendSome();

    int descriptor;
    std::size_t longest;
    char header[8]{};
    std::size_t headerBytes = 0;
    std::string body;
    std::size_t bodyBytes = 0;
    bool sized = false; ///< The header has been read
    bool failed = false;
    bool unread = false;
    char outHeader[8]{}; ///< Of the message started
    std::string outgoing;
    std::size_t outgoingSent = 0; ///< Of the header and the message together
    bool outgoingLeft = false;
    Clock::time_point outgoingTakenAt;
};
