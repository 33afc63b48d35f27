#pragma once
// A proxy on 127.0.0.1 in front of the PostgreSQL test server that passes the
// login and the first statements on, and from the first client request that
// holds `trigger` on goes silent: it keeps both connections open and passes
// nothing more either way, as a VPN or firewall that drops a session while
// the local system still acknowledges every packet. After recover(), new
// connections are passed on again (the network is back). Runs in a thread of
// its own for at most `lifeMs`.
#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class SilentProxy
{
public:
    SilentProxy(const QByteArray &host, quint16 targetPort, QByteArray trigger, int lifeMs = 120000)
        : m_trigger(std::move(trigger))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        addrinfo hints{}, *res = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        // the test server is reached on the loopback address only
        if (::getaddrinfo(host.isEmpty() ? "127.0.0.1" : host.constData(), QByteArray::number(targetPort).constData(), &hints, &res) != 0)
            return;
        m_target = *reinterpret_cast<sockaddr_in *>(res->ai_addr);
        ::freeaddrinfo(res);
        m_thread = std::thread([this, lifeMs] { run(lifeMs); });
    }
    ~SilentProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_open)
            ::close(fd);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    bool wentSilent() const { return m_silent; }
    void recover() { m_recovered = true; }
    quint16 port = 0;

private:
    void run(int lifeMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifeMs);
        struct Pair
        {
            int c, s;
            bool silent;
        };
        std::vector<Pair> pairs;
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.c, short(p.silent ? 0 : POLLIN), 0});
                fds.push_back({p.s, short(p.silent ? 0 : POLLIN), 0});
            }
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                if (c >= 0 && s >= 0 && ::connect(s, reinterpret_cast<const sockaddr *>(&m_target), sizeof m_target) == 0) {
                    pairs.push_back({c, s, m_silent && !m_recovered});
                    m_open.push_back(c);
                    m_open.push_back(s);
                } else {
                    if (c >= 0)
                        ::close(c);
                    if (s >= 0)
                        ::close(s);
                }
            }
            const size_t polled = (fds.size() - 1) / 2; // a pair accepted just now waits for the next round
            for (size_t i = 0; i < polled; ++i) {
                if (pairs[i].silent)
                    continue;
                const int c = pairs[i].c, s = pairs[i].s;
                for (const auto &[from, to, fromClient] : {std::tuple{c, s, true}, std::tuple{s, c, false}}) {
                    const pollfd &p = fds[1 + 2 * i + (fromClient ? 0 : 1)];
                    if (!(p.revents & (POLLIN | POLLHUP)))
                        continue;
                    char buf[16384];
                    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
                    if (n <= 0)
                        continue;
                    if (fromClient && !m_silent && QByteArray::fromRawData(buf, int(n)).contains(m_trigger)) {
                        // swallowed, and everything after it on every connection open now
                        m_silent = true;
                        for (Pair &q : pairs)
                            q.silent = true;
                        break;
                    }
                    ::send(to, buf, size_t(n), MSG_NOSIGNAL);
                }
            }
        }
    }

    QByteArray m_trigger;
    int m_listen = -1;
    sockaddr_in m_target{};
    std::vector<int> m_open;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_recovered{false};
};
