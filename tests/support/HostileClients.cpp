// Misbehaving clients of the command channel.
#include "HostileClients.h"

#include "core/command/ForwardWire.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qarn::test {

namespace {

// Returns -1 after closing the socket when connect fails. The socket is non-blocking, so a refused
// connection fails at once instead of waiting. The path is cut short enough to leave the last byte
// of sun_path as its zero terminator.
int connectNonBlocking(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.data(),
                std::min(socketPath.size(), sizeof(addr.sun_path) - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void holdSilentClients(const std::string& socketPath, int count, int readyAt, int readyFd,
                       int stopFd) {
    std::vector<pollfd> open;
    bool told = false;
    for (;;) {
        pollfd stop{stopFd, POLLIN, 0};
        // A zero timeout only checks stopFd. Any nonzero result ends the loop: a readable byte, a
        // hang-up or an error.
        if (::poll(&stop, 1, 0) != 0)
            break;
        // A connection the channel dropped reads as closed.
        if (!open.empty() && ::poll(open.data(), open.size(), 0) > 0) {
            std::vector<pollfd> kept;
            for (const pollfd& p : open) {
                char c;
                // A silent client expects nothing, so a socket that has an event and reads zero or
                // fails was dropped by the channel and is closed here. A socket that yields a byte
                // is kept, and that byte is thrown away.
                if (p.revents != 0 && ::recv(p.fd, &c, 1, MSG_DONTWAIT) <= 0)
                    ::close(p.fd);
                else
                    kept.push_back({p.fd, POLLIN, 0});
            }
            // The rebuilt list starts with clean revents for the next poll.
            open.swap(kept);
        }
        // Refills up to count. A refused connect ends this round, and it is tried again after the
        // 1 ms sleep.
        while (int(open.size()) < count) {
            const int fd = connectNonBlocking(socketPath);
            if (fd < 0)
                break;
            open.push_back({fd, POLLIN, 0});
        }
        // told makes sure the ready byte is written only once, even if the count later drops and
        // climbs back.
        if (!told && int(open.size()) >= readyAt) {
            told = true;
            (void)!::write(readyFd, "1", 1);
        }
        ::usleep(1000);
    }
    for (const pollfd& p : open)
        ::close(p.fd);
}

// Client i gets kind i % 5. For example, count 7 gives: silent, bad marker, over cap, half,
// noread, silent, bad marker.
std::vector<int> openHostileClients(const std::string& socketPath, int count) {
    std::string badMarker = wire::encodeForwardRecord("-play");
    badMarker[0] = 0;
    std::string overCap = wire::encodeForwardRecord("x");
    overCap[4] = 0; // announces 10 MB: 0x00A00000, little-endian
    overCap[6] = char(0xA0);
    // Only the first 12 bytes go out, so the channel is left waiting for the rest of a record that
    // never comes.
    const std::string half = wire::encodeForwardRecord("\"/half/record.mp3\"").substr(0, 12);
    const std::string noRead = wire::encodeForwardRecord("-noread");
    const std::string* kinds[] = {nullptr, &badMarker, &overCap, &half, &noRead};
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = connectNonBlocking(socketPath);
        // Refused connections are skipped, so fewer than count descriptors may come back.
        if (fd < 0)
            continue;
        if (const std::string* what = kinds[i % 5])
            (void)!::send(fd, what->data(), what->size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    return fds;
}

} // namespace qarn::test
