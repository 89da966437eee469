#pragma once

// A small HTTP server on 127.0.0.1 with an ephemeral port, started and stopped by a test. Each route
// misbehaves in one way; every wait in it is bounded and it stops when the test lets it go.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    // The body of /ok.png and /missing (a picture served with a 404).
    explicit LoopbackServer(std::vector<std::uint8_t> image) : m_image(std::move(image)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0) throw std::runtime_error("socket");
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0)
            throw std::runtime_error("bind");
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stopped.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listener);
        for (auto& connection : m_connections)
            connection.join();
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> requestedPaths() const {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A port on which nothing listens: bound once to learn a free number, then closed.
    static int closedPort() {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

private:
    void acceptLoop() {
        for (;;) {
            pollfd watched{m_listener, POLLIN, 0};
            int ready = ::poll(&watched, 1, 100);
            if (stopping()) return;
            if (ready <= 0) continue;
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                if (stopping()) return;
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    bool stopping() const {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // Waits up to `seconds` or until the server stops; true when it stops.
    bool pause(double seconds) {
        std::unique_lock lock(m_mutex);
        return m_stopped.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return m_stopping; });
    }

    static bool sendAll(int client, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            auto count = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return false;
            sent += std::size_t(count);
        }
        return true;
    }

    static std::string head(int status, const std::string& reason, const std::string& type,
                            std::size_t length, const std::string& extra = "") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
    }

    void serve(int client) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd watched{client, POLLIN, 0};
            if (::poll(&watched, 1, 2000) <= 0) return;
            auto count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) return;
            request.append(buffer, std::size_t(count));
        }
        auto lineEnd = request.find("\r\n");
        auto firstSpace = request.find(' ');
        auto secondSpace = request.find(' ', firstSpace + 1);
        if (firstSpace == std::string::npos || secondSpace == std::string::npos || secondSpace > lineEnd)
            return;
        std::string path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        {
            std::lock_guard lock(m_mutex);
            m_paths.push_back(path);
            m_requests.push_back(request);
        }
        std::string image(m_image.begin(), m_image.end());
        if (path == "/ok.png" || path == "/second.png") {
            sendAll(client, head(200, "OK", "image/png", image.size()) + image);
        } else if (path == "/missing") {
            sendAll(client, head(404, "Not Found", "image/png", image.size()) + image);
        } else if (path == "/text") {
            sendAll(client, head(200, "OK", "text/plain", 5) + "hello");
        } else if (path == "/redirect") {
            sendAll(client, head(302, "Found", "text/plain", 0, "Location: /ok.png\r\n"));
        } else if (path == "/loop") {
            sendAll(client, head(302, "Found", "text/plain", 0, "Location: /loop\r\n"));
        } else if (path == "/elsewhere") {
            sendAll(client, head(302, "Found", "text/plain", 0, "Location: ftp://127.0.0.1/file\r\n"));
        } else if (path == "/stall") {
            pause(20);
        } else if (path == "/drip") {
            if (!sendAll(client, head(200, "OK", "application/octet-stream", 400))) return;
            for (int i = 0; i < 400 && !pause(0.1); ++i)
                if (!sendAll(client, "x")) return;
        } else if (path == "/huge") {
            if (!sendAll(client, head(200, "OK", "application/octet-stream", 100u << 20))) return;
            std::string chunk(1 << 16, 'x');
            for (int i = 0; i < 1600 && !stopping(); ++i)
                if (!sendAll(client, chunk)) return;
        } else if (path == "/chunked-huge") {
            // No length announced: only the running count can stop it.
            if (!sendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: "
                                 "close\r\n\r\n"))
                return;
            std::string chunk(1 << 16, 'x');
            for (int i = 0; i < 1600 && !stopping(); ++i)
                if (!sendAll(client, chunk)) return;
        } else {
            sendAll(client, head(404, "Not Found", "text/plain", 0));
        }
    }

    std::vector<std::uint8_t> m_image;
    int m_listener{-1};
    int m_port{0};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping{false};
    std::vector<std::thread> m_connections;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_requests;
};
