// Winsock side of the remote-control listener.
#include <winsock2.h>
#include <windows.h>

#include "remote_listener.h"

#include "agent_log.h"
#include "allowed_controllers.h"
#include "remote_files.h"
#include "remote_request.h"
#include "thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qor {
namespace {

constexpr uint32_t kSelectStepMs = 200;
constexpr DWORD kJoinMs = 15000;
constexpr int kTn3270NewRules = 10;
constexpr int kTn3270Shutdown = 40;

uint32_t HostOrder(const in_addr& a) {
    return ntohl(a.s_addr);
}

std::string Dotted(const in_addr& a) {
    return inet_ntoa(a);
}

void SetSendTimeout(SOCKET s) {
    DWORD ms = kSendTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

std::vector<uint32_t> OwnEnd(SOCKET s) {
    sockaddr_in own{};
    int len = sizeof own;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&own), &len) != 0)
        return {};
    return {HostOrder(own.sin_addr)};
}

// This machine's addresses: the connection's own end and the own host name's.
std::vector<uint32_t> LocalAddresses(SOCKET s) {
    std::vector<uint32_t> local;
    sockaddr_in own{};
    int len = sizeof own;
    if (s != INVALID_SOCKET && getsockname(s, reinterpret_cast<sockaddr*>(&own), &len) == 0)
        local.push_back(HostOrder(own.sin_addr));
    char name[256] = "";
    if (gethostname(name, sizeof name) == 0) {
        if (const hostent* h = gethostbyname(name)) {
            if (h->h_addrtype == AF_INET)
                for (char** a = h->h_addr_list; *a; ++a) {
                    in_addr addr;
                    std::memcpy(&addr, *a, sizeof addr);
                    local.push_back(HostOrder(addr));
                }
        }
    }
    return local;
}

struct Pending {
    SOCKET s = INVALID_SOCKET;
    sockaddr_in peer{};
    std::string request;
    DWORD accepted = 0;
    DWORD lastData = 0;
    bool closed = false; // the peer closed after sending
};

struct Job {
    SOCKET s = INVALID_SOCKET;
    sockaddr_in peer{};
    std::string request;
    int32_t code = kRqNone;
};

struct ZoomJob {
    SOCKET s = INVALID_SOCKET;
    int32_t interval = 0;
    std::string host, ip;
};

} // namespace

struct RemoteListener::State {
    explicit State(Host& h) : host(h) {}
    Host& host;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    qfw::UniqueHandle thread;
    qfw::UniqueHandle commandThread;
    qfw::UniqueHandle zoomThread;
    std::atomic<bool> zoomBusy{false};
    ZoomJob zoom;
    SOCKET listenSocket = INVALID_SOCKET;
    int32_t port = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // The connection of the command that runs now, shut down to end it at a stop.
    std::atomic<SOCKET> current{INVALID_SOCKET};

    AllowedControllers Allowed() {
        int bad = 0;
        AllowedControllers a = AllowedControllers::Parse(host.AllowedControllersValue(), &bad);
        if (bad)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Allowed controllers: %d entries not understood", bad);
        return a;
    }

    void Run();
    bool Open();
    // False once no connection waits.
    bool Accept(std::vector<Pending>& pending);
    // Reads what the connection has; true when the request is complete or the connection done.
    void Read(Pending& p);
    void Dispatch(Pending& p);
    void CommandLoop();
    void RunCommand(Job& job);
    bool Probe(const ControllerId& holder);
    void FileCommand(Job& job, const std::string& host);
    bool StartZoom(ZoomJob job);
    void ZoomLoop();
    void CloseAll(std::vector<Pending>& pending);
};

namespace {

DWORD ListenProc(void* param) {
    static_cast<RemoteListener::State*>(param)->Run();
    return 0;
}
DWORD CommandProc(void* param) {
    static_cast<RemoteListener::State*>(param)->CommandLoop();
    return 0;
}
DWORD ZoomProc(void* param) {
    static_cast<RemoteListener::State*>(param)->ZoomLoop();
    return 0;
}

} // namespace

bool RemoteListener::State::Open() {
    listenSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listenSocket == INVALID_SOCKET) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Failed to create a socket: socket() failed with error %d",
               WSAGetLastError());
        return false;
    }
    // No second program may take the port beside the Collector.
    BOOL exclusive = TRUE;
    setsockopt(listenSocket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<u_short>(port));
    if (bind(listenSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "bind() failed with error %d", WSAGetLastError());
        return false;
    }
    if (listen(listenSocket, 5) == SOCKET_ERROR) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "listen() failed with error %d", WSAGetLastError());
        return false;
    }
    u_long nonBlocking = 1;
    ioctlsocket(listenSocket, FIONBIO, &nonBlocking);
    return true;
}

void RemoteListener::State::Run() {
    port = host.ListenPort();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "CAgentApp::QorListenThread Using port %d",
           static_cast<int>(port));
    CreateDirectoryA("Tc_Delete", nullptr);
    CreateDirectoryA("Iea_Delete", nullptr);
    WSADATA data;
    const int started = WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "WSAStartup() failed with error %d", started);
        return;
    }
    if (!Open()) {
        if (listenSocket != INVALID_SOCKET)
            closesocket(listenSocket);
        listenSocket = INVALID_SOCKET;
        WSACleanup();
        return;
    }
    running = true;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "QorListenThread has started...");
    qfw::StartedThread commands = qfw::StartThread(CommandProc, this);
    commandThread = std::move(commands.handle);

    std::vector<Pending> pending;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Ready to accept RQ comands...");
    while (!stop) {
        fd_set r;
        FD_ZERO(&r);
        FD_SET(listenSocket, &r);
        for (const Pending& p : pending)
            FD_SET(p.s, &r);
        timeval tv{0, static_cast<long>(kSelectStepMs * 1000)};
        const int n = select(0, &r, nullptr, nullptr, &tv);
        if (stop)
            break;
        if (n == SOCKET_ERROR) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "accept() error %d", WSAGetLastError());
            break;
        }
        for (Pending& p : pending)
            if (FD_ISSET(p.s, &r))
                Read(p);
        const DWORD now = GetTickCount();
        for (Pending& p : pending) {
            if (p.s == INVALID_SOCKET)
                continue;
            const bool complete = p.closed || p.request.size() >= kRequestLimit ||
                                  p.request.find('\n') != std::string::npos ||
                                  (!p.request.empty() && now - p.lastData >= kRequestQuietMs);
            if (complete)
                Dispatch(p);
            else if (now - p.accepted >= kRequestDeadlineMs) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "No request from %s within %u ms, closed",
                       Dotted(p.peer.sin_addr).c_str(), static_cast<unsigned>(kRequestDeadlineMs));
                closesocket(p.s);
                p.s = INVALID_SOCKET;
            }
        }
        std::vector<Pending> open;
        for (Pending& p : pending)
            if (p.s != INVALID_SOCKET)
                open.push_back(p);
        pending.swap(open);
        // Everything the backlog holds, so that a burst of controllers is not dropped.
        if (FD_ISSET(listenSocket, &r))
            while (Accept(pending)) {
            }
    }
    CloseAll(pending);
    closesocket(listenSocket);
    listenSocket = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> g(lock);
        stop = true;
    }
    wake.notify_all();
    const SOCKET busy = current.load();
    if (busy != INVALID_SOCKET)
        shutdown(busy, SD_BOTH);
    if (commandThread)
        WaitForSingleObject(commandThread.get(), kJoinMs);
    if (zoomThread)
        WaitForSingleObject(zoomThread.get(), kJoinMs);
    WSACleanup();
    running = false;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "QorListenThread has been stopped...");
}

void RemoteListener::State::CloseAll(std::vector<Pending>& pending) {
    for (Pending& p : pending)
        if (p.s != INVALID_SOCKET)
            closesocket(p.s);
    pending.clear();
    std::lock_guard<std::mutex> g(lock);
    for (Job& j : jobs)
        closesocket(j.s);
    jobs.clear();
}

bool RemoteListener::State::Accept(std::vector<Pending>& pending) {
    Pending p;
    int len = sizeof p.peer;
    p.s = accept(listenSocket, reinterpret_cast<sockaddr*>(&p.peer), &len);
    if (p.s == INVALID_SOCKET) {
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "accept() error %d", WSAGetLastError());
        return false;
    }
    // The listening socket does not block; the connection does.
    u_long blocking = 0;
    ioctlsocket(p.s, FIONBIO, &blocking);
    const std::string ip = Dotted(p.peer.sin_addr);
    const bool local = host.ThisMachineAllowed();
    const AllowedControllers allowed = Allowed();
    const uint32_t from = HostOrder(p.peer.sin_addr);
    // The own host name is resolved only for a peer that is neither loopback, the
    // connection's own end nor an allowed entry.
    if (!allowed.Allows(from, local ? OwnEnd(p.s) : std::vector<uint32_t>{}, local) &&
        !(local && allowed.Allows(from, LocalAddresses(p.s), local))) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Connection from %s refused: not an allowed controller",
               ip.c_str());
        closesocket(p.s);
        return true;
    }
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        queued = jobs.size();
    }
    if (pending.size() + queued >= static_cast<size_t>(kMaxPendingControllers)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Connection from %s closed: %d connections pending",
               ip.c_str(), kMaxPendingControllers);
        closesocket(p.s);
        return true;
    }
    SetSendTimeout(p.s);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Accepting connection from %s", ip.c_str());
    p.accepted = p.lastData = GetTickCount();
    pending.push_back(p);
    return true;
}

void RemoteListener::State::Read(Pending& p) {
    char buffer[kRequestLimit];
    const size_t room = kRequestLimit - p.request.size();
    const int n = recv(p.s, buffer, static_cast<int>(room), 0);
    if (n == SOCKET_ERROR || (n == 0 && p.request.empty())) {
        if (n == 0)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Client closed connection...");
        else
            LogMsg(LOG_ERROR, AREA_ALWAYS, "recv() failed: error %d", WSAGetLastError());
        closesocket(p.s);
        p.s = INVALID_SOCKET;
        return;
    }
    if (n == 0) {
        p.closed = true;
        return;
    }
    p.request.append(buffer, static_cast<size_t>(n));
    p.lastData = GetTickCount();
}

void RemoteListener::State::Dispatch(Pending& p) {
    if (p.request.size() >= kRequestLimit) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Request of %u bytes or more refused",
               static_cast<unsigned>(kRequestLimit));
        SendText(p.s, kReplyRefused);
        closesocket(p.s);
        p.s = INVALID_SOCKET;
        return;
    }
    const int32_t code = GetCommandCode(p.request);
    switch (ClassifyCode(code)) {
    case RequestKind::Ignored:
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Unknown command received. Continuing...");
        closesocket(p.s);
        break;
    case RequestKind::Lockless:
        if (code == kRqCheckCollector) {
            SendText(p.s, kReplyOk);
            closesocket(p.s);
        } else {
            const std::string ip = Dotted(p.peer.sin_addr);
            LogMsg(LOG_INFO, AREA_ALWAYS, "Zoom command from %s (%s)", ip.c_str(), ip.c_str());
            ZoomJob z;
            z.s = p.s;
            z.interval = std::atoi(GetField(p.request, '^', 1).c_str());
            z.host = z.ip = ip;
            if (!StartZoom(z)) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error starting zoom thread...");
                closesocket(p.s);
            }
            LogMsg(LOG_INFO, AREA_ALWAYS, "Zoom command found!");
        }
        break;
    case RequestKind::Locked: {
        Job j;
        j.s = p.s;
        j.peer = p.peer;
        j.request = p.request;
        j.code = code;
        {
            std::lock_guard<std::mutex> g(lock);
            jobs.push_back(j);
        }
        wake.notify_one();
        break;
    }
    }
    p.s = INVALID_SOCKET;
}

void RemoteListener::State::CommandLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> g(lock);
            wake.wait(g, [&] { return stop || !jobs.empty(); });
            if (stop)
                return;
            job = jobs.front();
            jobs.pop_front();
            current = job.s;
        }
        RunCommand(job);
        current = INVALID_SOCKET;
        if (job.s != INVALID_SOCKET)
            closesocket(job.s);
    }
}

bool RemoteListener::State::Probe(const ControllerId& holder) {
    uint32_t address = 0;
    if (!ParseDottedAddress(holder.ip, &address) || holder.port <= 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Cannot resolve address [%s] while pinging: Error %d\n",
               holder.ip.c_str(), 0);
        return false;
    }
    const bool local = host.ThisMachineAllowed();
    if (!Allowed().Allows(address, local ? LocalAddresses(INVALID_SOCKET) : std::vector<uint32_t>{},
                          local)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Lock holder %s is not an allowed controller",
               holder.ip.c_str());
        return false;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(static_cast<u_short>(holder.port));
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
    fd_set w, e;
    FD_ZERO(&w);
    FD_SET(s, &w);
    FD_ZERO(&e);
    FD_SET(s, &e);
    timeval tv{static_cast<long>(kProbeConnectMs / 1000), 0};
    const int ready = select(0, nullptr, &w, &e, &tv);
    if (ready <= 0 || !FD_ISSET(s, &w)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Cannot ping %s on port: %d : connect() failed while pinging: %d",
               holder.ip.c_str(), static_cast<int>(holder.port), ready == 0 ? WSAETIMEDOUT : WSAGetLastError());
        closesocket(s);
        return false;
    }
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    SetSendTimeout(s);
    const char ping[] = "REMOTECHECK\n";
    if (send(s, ping, sizeof ping - 1, 0) != static_cast<int>(sizeof ping - 1)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "send() failed while pinging: error %d\n", WSAGetLastError());
        closesocket(s);
        return false;
    }
    FD_ZERO(&w);
    FD_SET(s, &w);
    timeval wait{static_cast<long>(kProbeReplyMs / 1000), 0};
    char reply[1026] = "";
    int n = -1;
    if (select(0, &w, nullptr, nullptr, &wait) == 1)
        n = recv(s, reply, 1025, 0);
    closesocket(s);
    if (n < 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "recv() failed while getting data for acknowledgement on ping: error %d",
               WSAGetLastError());
        return false;
    }
    if (n == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Client closed connection before any acknowledgement was received.");
        return false;
    }
    reply[n] = 0;
    for (int i = 0; i < n; ++i)
        if (reply[i] >= 'a' && reply[i] <= 'z')
            reply[i] = static_cast<char>(reply[i] - 'a' + 'A');
    return std::strstr(reply, "#OK") != nullptr;
}

void RemoteListener::State::RunCommand(Job& job) {
    const std::string ip = Dotted(job.peer.sin_addr);
    std::string name = ip;
    if (const hostent* h = gethostbyaddr(reinterpret_cast<const char*>(&job.peer.sin_addr),
                                         sizeof job.peer.sin_addr, AF_INET))
        if (h->h_name && h->h_name[0])
            name = h->h_name;
    const ControllerId caller{name, GetControllerPort(job.request), ip};
    std::string holder;
    if (CheckControllerLock(host.RemoteProfile(), caller,
                            [this](const ControllerId& h) { return Probe(h); }, &holder) == 1) {
        SendText(job.s, "#LOCK^" + holder + "\n");
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Collector locked by %s", holder.c_str());
        return;
    }
    switch (job.code) {
    case kRqCurrentSettings: {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "QOR_CURRENTSETTINGS command received...");
        std::string text = host.SettingsText();
        if (text.size() > kRequestLimit)
            text.resize(kRequestLimit);
        SendText(job.s, text);
        break;
    }
    case kRqNewSettings: {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "QOR_NEWSETTINGS command received...");
        if (!host.ApplyAndStoreSettings(job.request)) {
            SendText(job.s, kReplyRefused);
            break;
        }
        SendText(job.s, "#OK^" + host.StampLastSettingsDate() + "\n");
        closesocket(job.s);
        job.s = INVALID_SOCKET;
        if (!host.PostCollectorMessage(kRqNewSettings))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error changing Collector settings...");
        break;
    }
    case kRqRecycle:
    case kRqStop: {
        const bool recycle = job.code == kRqRecycle;
        LogMsg(LOG_ERROR, AREA_ALWAYS, recycle ? "QOR_RECYCLE command received..."
                                               : "QOR_STOP command received...");
        if (!recycle) {
            if (!host.SendTn3270Command(kTn3270Shutdown))
                LogMsg(LOG_ERROR, AREA_ALWAYS, "SendTn3270Command(TN3270_SHUTDOWN) failed...");
        }
        host.SetStoppedByCommand();
        SendText(job.s, kReplyOk);
        closesocket(job.s);
        job.s = INVALID_SOCKET;
        // No further connection is served; the shut-down joins the threads.
        stop = true;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "QorListenThread has stopped...");
        if (!host.StopCollector(recycle))
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   recycle ? "Error re-starting the Collector..." : "Error stopping Collector...");
        if (!recycle)
            host.StopQorSvc();
        break;
    }
    case kRqMode:
        LogMsg(LOG_ERROR, AREA_ALWAYS, "QOR_MODE command received...");
        host.ChangeMode(job.request);
        SendText(job.s, kReplyOk);
        break;
    default:
        FileCommand(job, name);
        break;
    }
}

void RemoteListener::State::FileCommand(Job& job, const std::string&) {
    const FileKind kind = job.code >= kRqTn3270New               ? FileKind::Rules
                          : job.code >= kRqIeaList                ? FileKind::Iea
                                                                  : FileKind::Module;
    switch (job.code) {
    case kRqBehvList:
    case kRqIeaList:
    case kRqTn3270List: {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s command received...",
               job.code == kRqBehvList ? "QOR_BEHV_LIST"
               : job.code == kRqIeaList ? "QOR_IEA_LIST"
                                        : "QOR_TN3270_LIST");
        const std::string reply = ListReply(kind);
        LogMsg(LOG_STATE, AREA_ALWAYS, "%s", reply.c_str());
        SendText(job.s, reply);
        break;
    }
    case kRqBehvActivate:
    case kRqBehvDelete:
    case kRqIeaActivate:
    case kRqIeaDelete: {
        LogMsg(LOG_ERROR, AREA_ALWAYS, kind == FileKind::Module
                                           ? "QOR_BEHV_ACTIVATE/QOR_BEHV_DELETE command received..."
                                           : "QOR_IEA_ACTIVATE/QOR_IEA_DELETE command received...");
        LogMsg(LOG_STATE, AREA_ALWAYS, "Buffer=%s", job.request.c_str());
        const std::string field = GetField(job.request, '^', 2);
        LogMsg(LOG_STATE, AREA_ALWAYS, "parse_stringBuffer=%s", field.c_str());
        int moved = 0;
        const bool activate = job.code == kRqBehvActivate || job.code == kRqIeaActivate;
        const int failed = MoveFiles(kind, activate, SplitNames(field), &moved);
        SendText(job.s, failed == 0 ? std::string(kReplyFileOk)
                                    : "#NOK^" + std::to_string(failed) + "\n");
        if (moved > 0 && !host.PostCollectorMessage(job.code))
            LogMsg(LOG_ERROR, AREA_ALWAYS, kind == FileKind::Module
                                               ? "Error reloading behavior files..."
                                               : "Error re-starting the Collector...");
        break;
    }
    case kRqBehvNew:
    case kRqIeaNew:
    case kRqTn3270New: {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s command received...",
               job.code == kRqBehvNew ? "QOR_BEHV_NEW"
               : job.code == kRqIeaNew ? "QOR_IEA_NEW"
                                       : "QOR_TN3270_NEW");
        if (!SendText(job.s, kReplyReceive))
            break;
        const int got = RecvBehvFiles(job.s, kind);
        LogMsg(LOG_STATE, AREA_ALWAYS, "RecvBehvFiles returned <%d>", got);
        closesocket(job.s);
        job.s = INVALID_SOCKET;
        if (got <= 0)
            break;
        if (kind == FileKind::Rules) {
            if (!host.SendTn3270Command(kTn3270NewRules))
                LogMsg(LOG_ERROR, AREA_ALWAYS, "SendTn3270Command(TN3270_NEW_RULES) failed...");
        } else if (!host.PostCollectorMessage(job.code)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reloading behavior and iea files...");
        }
        break;
    }
    case kRqTn3270Delete:
    case kRqTn3270Activate: {
        const bool activate = job.code == kRqTn3270Activate;
        LogMsg(LOG_ERROR, AREA_ALWAYS, activate ? "QOR_TN3270_ACTIVATE command received..."
                                                : "QOR_TN3270_DELETE command received...");
        const char* from = activate ? "TN3270.DEL" : "TN3270.RUL";
        const char* to = activate ? "TN3270.RUL" : "TN3270.DEL";
        if (!MoveFileA(from, to)) {
            SendText(job.s, kReplyRefused);
            break;
        }
        if (host.SendTn3270Command(kTn3270NewRules)) {
            SendText(job.s, kReplyFileOk);
        } else {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "SendTn3270Command(TN3270_NEW_RULES) failed...");
            SendText(job.s, kReplyRefused);
        }
        break;
    }
    default:
        break;
    }
}

bool RemoteListener::State::StartZoom(ZoomJob job) {
    if (job.interval < kZoomMinInterval || job.interval > kZoomMaxInterval) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Zoom interval %d outside %d-%d", static_cast<int>(job.interval),
               static_cast<int>(kZoomMinInterval), static_cast<int>(kZoomMaxInterval));
        return false;
    }
    bool idle = false;
    if (!zoomBusy.compare_exchange_strong(idle, true)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "A zoom runs already");
        return false;
    }
    // The earlier zoom has ended (zoomBusy was clear): its handle may go.
    if (zoomThread)
        WaitForSingleObject(zoomThread.get(), INFINITE);
    zoom = job;
    qfw::StartedThread t = qfw::StartThread(ZoomProc, this);
    if (!t) {
        zoomBusy = false;
        return false;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "QorZoomThread TID=%04X", static_cast<unsigned>(t.id));
    zoomThread = std::move(t.handle);
    return true;
}

void RemoteListener::State::ZoomLoop() {
    const ZoomJob z = zoom;
    LogMsg(LOG_INFO, AREA_ALWAYS, "QorZoomThread <%s><%s> <%d> sockval=<%d>", z.host.c_str(),
           z.ip.c_str(), static_cast<int>(z.interval), static_cast<int>(z.s));
    // Waits in steps, so that a stop is seen within one step whatever the interval.
    int32_t waited = 0;
    while (!stop && !host.CollectorEnding()) {
        const int32_t step = z.interval - waited < int32_t(kSelectStepMs) ? z.interval - waited
                                                                          : int32_t(kSelectStepMs);
        fd_set r;
        FD_ZERO(&r);
        FD_SET(z.s, &r);
        timeval tv{0, static_cast<long>(step * 1000)};
        const int n = select(0, &r, nullptr, nullptr, &tv);
        if (n < 0)
            break;
        if (n == 1) {
            char b[256];
            if (recv(z.s, b, sizeof b, 0) <= 0)
                break;
            continue;
        }
        waited += step;
        if (waited < z.interval)
            continue;
        waited = 0;
        Beep(static_cast<DWORD>(z.interval), 100);
        LogMsg(LOG_INFO, AREA_ALWAYS, "#OK^ZoomThread controlled by %s at %s\n", z.host.c_str(),
               z.ip.c_str());
        LogMsg(LOG_INFO, AREA_ALWAYS, "GetItemCount=<%d>", host.ListRowCount());
    }
    closesocket(z.s);
    zoomBusy = false;
}

RemoteListener::RemoteListener(Host& host) : s_(std::make_unique<State>(host)) {}

RemoteListener::~RemoteListener() {
    Stop();
}

bool RemoteListener::Start(uint32_t* tid) {
    if (s_->thread)
        return false;
    s_->stop = false;
    qfw::StartedThread t = qfw::StartThread(ListenProc, s_.get());
    if (!t)
        return false;
    if (tid)
        *tid = t.id;
    s_->thread = std::move(t.handle);
    return true;
}

void RemoteListener::Stop() {
    if (!s_->thread)
        return;
    {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->stop = true;
    }
    s_->wake.notify_all();
    WaitForSingleObject(s_->thread.get(), kJoinMs);
    s_->thread.reset();
}

bool RemoteListener::running() const {
    return s_->running;
}

} // namespace qor
