// The connection gate: accepting, the shares per address and in all, waiting for whole requests
// on epoll, the serving threads and the deadline watcher.
#include "connection_gate.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

// A request head longer than this is handed on as it is, for the HTTP library to refuse. It also
// holds a whole TLS record (a ClientHello fits in one).
constexpr std::size_t kLongestHead = 16 * 1024 + 5;
constexpr int kTlsHandshakeRecord = 0x16;
constexpr std::size_t kTlsRecordHeader = 5;
constexpr auto kTick = std::chrono::milliseconds(50);  // how often waiting deadlines are checked

// Whether the first `size` bytes of a connection hold its whole request head: an HTTP head up to
// its empty line, or the TLS record that opens a handshake.
bool HeadArrived(const unsigned char* bytes, std::size_t size, bool tls) {
  if (size >= kLongestHead) return true;
  if (tls) {
    if (size >= 1 && bytes[0] != kTlsHandshakeRecord) return true;  // not TLS: OpenSSL refuses it
    if (size < kTlsRecordHeader) return false;
    const std::size_t length = (static_cast<std::size_t>(bytes[3]) << 8) | bytes[4];
    return size >= kTlsRecordHeader + length;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  return text.find("\r\n\r\n") != std::string_view::npos;
}

// The Content-Length an HTTP head announces; 0 when it announces none.
std::size_t AnnouncedLength(std::string_view head) {
  constexpr std::string_view kName = "\r\ncontent-length:";
  std::string lower(head.substr(0, head.find("\r\n\r\n") + 2));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find(kName);
  if (at == std::string::npos) return 0;
  std::size_t length = 0;
  std::size_t i = at + kName.size();
  while (i < lower.size() && lower[i] == ' ') ++i;
  for (; i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])); ++i) {
    if (length > (SIZE_MAX - 9) / 10) return SIZE_MAX;
    length = length * 10 + static_cast<std::size_t>(lower[i] - '0');
  }
  return length;
}

std::string AddressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
              sizeof text);
  }
  return text;
}

}  // namespace

ConnectionGate::ConnectionGate(const GateLimits& limits, ServeConnection serve)
    : limits_(limits), serve_(std::move(serve)) {}

ConnectionGate::~ConnectionGate() {
  for (int fd : {listening_, events_, wake_}) {
    if (fd >= 0) close(fd);
  }
}

int ConnectionGate::Listen(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string where = host + ":" + std::to_string(port);
  if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      failed != 0) {
    error = "cannot listen on " + where + ": " + gai_strerror(failed);
    return -1;
  }
  int fd = -1;
  std::string reason = "no address";
  for (addrinfo* candidate = found; candidate && fd < 0; candidate = candidate->ai_next) {
    fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                candidate->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR only lets a restarted server take its port back from connections still
    // closing; unlike SO_REUSEPORT it never lets two servers listen on one port.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 ||
        listen(fd, limits_.backlog) != 0) {
      reason = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    error = "cannot listen on " + where + ": " + reason;
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  listening_ = fd;
  events_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (events_ < 0 || wake_ < 0) {
    error = std::string("cannot wait for connections: ") + std::strerror(errno);
    return -1;
  }
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void ConnectionGate::Run() {
  for (const int fd : {listening_, wake_}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(events_, EPOLL_CTL_ADD, fd, &event);
  }
  for (int i = 0; i < limits_.servingThreads; ++i)
    servingThreads_.emplace_back([this] { ServeThread(); });
  watcher_ = std::thread([this] { Watch(); });

  std::array<epoll_event, 256> happened{};
  while (!stopping_) {
    const int count = epoll_wait(events_, happened.data(), static_cast<int>(happened.size()),
                                 static_cast<int>(kTick.count()));
    for (int i = 0; i < count; ++i) {
      const int fd = happened[i].data.fd;
      if (fd == listening_) {
        AcceptAll();
      } else if (fd != wake_) {
        CheckArrived(fd);
      }
    }
    CloseExpired();
  }

  // Nothing new is taken; requests not yet complete, or complete but not yet taken by a thread,
  // are closed unanswered; those being served are answered in full.
  close(listening_);
  listening_ = -1;
  for (const auto& [fd, waiting] : waiting_) {
    close(fd);
    Release(waiting.address);
  }
  waiting_.clear();
  std::deque<Ready> untaken;
  {
    std::lock_guard lock(mutex_);
    threadsStopping_ = true;
    untaken.swap(ready_);
  }
  readyAdded_.notify_all();
  for (const Ready& ready : untaken) {
    close(ready.socket);
    Release(ready.address);
  }
  for (std::thread& thread : servingThreads_) thread.join();
  servingThreads_.clear();
  {
    std::lock_guard lock(mutex_);
    watcherStopping_ = true;
  }
  servingChanged_.notify_all();
  watcher_.join();
}

void ConnectionGate::Stop() {
  stopping_ = true;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
  }
}

GateCounts ConnectionGate::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void ConnectionGate::AcceptAll() {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listening_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) return;  // none left (or out of descriptors: the next round tries again)
    std::string address = AddressText(peer);
    {
      std::lock_guard lock(mutex_);
      int& fromAddress = openPerAddress_[address];
      if (open_ >= limits_.maxConnections || fromAddress >= limits_.perAddress) {
        ++(open_ >= limits_.maxConnections ? counts_.refusedForTotal : counts_.refusedForAddress);
        if (fromAddress == 0) openPerAddress_.erase(address);
        close(fd);
        continue;
      }
      ++open_;
      ++fromAddress;
      ++counts_.accepted;
    }
    waiting_[fd] = Waiting{std::move(address), Clock::now() + limits_.deadline};
    // Edge-triggered: woken once per arrival, although the peeked bytes stay unread.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = fd;
    epoll_ctl(events_, EPOLL_CTL_ADD, fd, &event);
    // A client usually sends its request with its connection: one wake-up serves both.
    CheckArrived(fd);
  }
}

void ConnectionGate::CheckArrived(int socket) {
  const auto it = waiting_.find(socket);
  if (it == waiting_.end()) return;
  if (it->second.draining) {
    Drain(socket);
    return;
  }
  std::array<unsigned char, kLongestHead> head;
  const ssize_t size = recv(socket, head.data(), head.size(), MSG_PEEK | MSG_DONTWAIT);
  if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  const bool arrived =
      size > 0 && HeadArrived(head.data(), static_cast<std::size_t>(size), limits_.tls);
  const bool gone = size <= 0;  // closed by the client, or failed
  if (!arrived && !gone) return;
  if (arrived && !limits_.tls &&
      AnnouncedLength(std::string_view(reinterpret_cast<const char*>(head.data()),
                                       static_cast<std::size_t>(size))) > limits_.longestBody) {
    RefuseTooLarge(socket, it->second);
    return;
  }
  if (gone) {
    CloseWaiting(it);
    return;
  }
  epoll_ctl(events_, EPOLL_CTL_DEL, socket, nullptr);
  Waiting waiting = std::move(it->second);
  waiting_.erase(it);
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(Ready{socket, std::move(waiting.address), waiting.deadline});
  }
  readyAdded_.notify_one();
}

void ConnectionGate::RefuseTooLarge(int socket, Waiting& waiting) {
  const std::string reply =
      "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain; "
      "charset=utf-8\r\nContent-Length: " +
      std::to_string(limits_.tooLargeText.size()) + "\r\nConnection: close\r\n\r\n" +
      limits_.tooLargeText;
  [[maybe_unused]] const auto sent =
      send(socket, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  // Closing with the body unread would reset the connection, and the client could lose the
  // reply: the rest is read and dropped until the client closes, or the deadline.
  shutdown(socket, SHUT_WR);
  waiting.draining = true;
  {
    std::lock_guard lock(mutex_);
    ++counts_.tooLarge;
  }
  Drain(socket);
}

void ConnectionGate::Drain(int socket) {
  std::array<char, 64 * 1024> dropped{};
  for (;;) {
    const ssize_t size = recv(socket, dropped.data(), dropped.size(), MSG_DONTWAIT);
    if (size > 0) continue;
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    break;  // closed by the client, or failed
  }
  CloseWaiting(waiting_.find(socket));
}

void ConnectionGate::CloseWaiting(std::map<int, Waiting>::iterator it) {
  epoll_ctl(events_, EPOLL_CTL_DEL, it->first, nullptr);
  close(it->first);
  Release(it->second.address);
  waiting_.erase(it);
}

void ConnectionGate::CloseExpired() {
  const auto now = Clock::now();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const auto next = std::next(it);
    if (now >= it->second.deadline) {
      if (!it->second.draining) {
        std::lock_guard lock(mutex_);
        ++counts_.expiredWaiting;
      }
      CloseWaiting(it);
    }
    it = next;
  }
}

void ConnectionGate::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  const auto it = openPerAddress_.find(address);
  if (it != openPerAddress_.end() && --it->second <= 0) openPerAddress_.erase(it);
}

void ConnectionGate::ServeThread() {
  for (;;) {
    Ready ready{};
    {
      std::unique_lock lock(mutex_);
      readyAdded_.wait(lock, [&] { return threadsStopping_ || !ready_.empty(); });
      if (ready_.empty()) return;
      ready = std::move(ready_.front());
      ready_.pop_front();
    }
    if (Clock::now() >= ready.deadline) {
      close(ready.socket);
      Release(ready.address);
      continue;
    }
    const int watched = dup(ready.socket);
    const auto entry = std::make_pair(ready.deadline, watched);
    bool watcherWaitsLonger = false;
    if (watched >= 0) {
      std::lock_guard lock(mutex_);
      watcherWaitsLonger = serving_.empty() || entry < *serving_.begin();
      serving_.insert(entry);
    }
    // The watcher sleeps until the earliest deadline; it is woken only when that one changes.
    if (watcherWaitsLonger) servingChanged_.notify_one();
    serve_(ready.socket);  // closes it
    if (watched >= 0) {
      {
        std::lock_guard lock(mutex_);
        serving_.erase(entry);
      }
      close(watched);
    }
    Release(ready.address);
  }
}

void ConnectionGate::Watch() {
  std::unique_lock lock(mutex_);
  while (!watcherStopping_) {
    if (serving_.empty()) {
      servingChanged_.wait(lock);
      continue;
    }
    // A copy: the entry may be gone (served) by the time the wait ends.
    const auto earliest = serving_.begin()->first;
    servingChanged_.wait_until(lock, earliest);
    const auto now = Clock::now();
    while (!serving_.empty() && serving_.begin()->first <= now) {
      // The serving thread's reads and writes fail at once, and it closes the connection.
      shutdown(serving_.begin()->second, SHUT_RDWR);
      ++counts_.expiredServing;
      serving_.erase(serving_.begin());
    }
  }
}

}  // namespace scoreserver
