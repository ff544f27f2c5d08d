// Capture tooling for terminal sessions (native, POSIX sockets).
//
//   tn3270_capture relay LISTEN_PORT HOST PORT FILE
//       Accepts one client on 127.0.0.1:LISTEN_PORT, connects it to HOST:PORT and copies
//       bytes both ways until either side closes, writing every chunk to FILE as
//       "C MS HEX" (client to host) or "H MS HEX" (host to client), MS the milliseconds
//       since the client connected. Prints "listening" once the port is open.
//   tn3270_capture script FILE
//       Prints the capture as a provider stand-in script: one sendhex or recvhex line per
//       chunk, between a connect and a close line. Lines of FILE beginning with '#' are
//       notes and are left out.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Listen(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 1) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    return s;
}

int Connect(const char* host, const char* port) {
    addrinfo hints{}, *res = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, port, &hints, &res) != 0 || !res) {
        std::fprintf(stderr, "cannot resolve %s\n", host);
        std::exit(1);
    }
    int s = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    if (connect(s, res->ai_addr, res->ai_addrlen) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    freeaddrinfo(res);
    return s;
}

bool SendAll(int s, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t k = send(s, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

int Relay(int listenPort, const char* host, const char* port, const char* file) {
    int l = Listen(listenPort);
    std::printf("listening\n");
    std::fflush(stdout);
    int client = accept(l, nullptr, nullptr);
    close(l);
    int server = Connect(host, port);
    std::FILE* out = std::fopen(file, "w");
    if (!out) {
        std::perror(file);
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    unsigned char buf[65536];
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            break;
        bool done = false;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                done = true;
                break;
            }
            const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - t0)
                                     .count());
            std::fprintf(out, "%c %ld ", i == 0 ? 'C' : 'H', ms);
            for (ssize_t k = 0; k < n; ++k)
                std::fprintf(out, "%02x", buf[k]);
            std::fprintf(out, "\n");
            std::fflush(out);
            if (!SendAll(i == 0 ? server : client, buf, size_t(n))) {
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    std::fclose(out);
    close(client);
    close(server);
    return 0;
}

int Script(const char* file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    std::cout << "connect 127.0.0.1 23\n";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        std::string dir, ms, hex;
        f >> dir >> ms >> hex;
        if ((dir != "C" && dir != "H") || hex.empty()) {
            std::fprintf(stderr, "bad line: %s\n", line.c_str());
            return 1;
        }
        std::cout << (dir == "C" ? "sendhex " : "recvhex ") << hex << "\n";
    }
    std::cout << "close 127.0.0.1 23\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "relay") == 0)
        return Relay(std::atoi(argv[2]), argv[3], argv[4], argv[5]);
    if (argc == 3 && std::strcmp(argv[1], "script") == 0)
        return Script(argv[2]);
    std::fprintf(stderr, "usage: tn3270_capture relay LISTEN_PORT HOST PORT FILE\n"
                         "       tn3270_capture script FILE\n");
    return 2;
}
