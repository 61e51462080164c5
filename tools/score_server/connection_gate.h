// The score server's front door: it accepts connections, keeps each client address and all
// clients together within their share, and hands a connection to a serving thread only once its
// request has fully arrived, so slow or idle clients hold no thread. Every connection has one
// deadline from its accept to its reply.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace scoreserver {

struct GateLimits {
  int servingThreads = 16;
  int maxConnections = 1024;                 // open at once, from everyone
  int perAddress = 32;                       // open at once from one client address
  std::chrono::milliseconds deadline{5000};  // from accept to the last byte of the reply
  int backlog = 1024;  // connections the kernel queues before they are accepted
  bool tls = false;    // the request's first bytes are a TLS ClientHello, not an HTTP head
  // A plain HTTP request announcing a longer body is answered 413 with `tooLargeText` by the gate
  // itself, before any of the body is read. (Over TLS the serving thread refuses it.)
  std::size_t longestBody = 16 * 1024;
  std::string tooLargeText = "request too large";
};

// What the gate counted since it started.
struct GateCounts {
  std::uint64_t accepted = 0;
  std::uint64_t refusedForAddress = 0;  // the address had its share open
  std::uint64_t refusedForTotal = 0;    // the server had its share open
  std::uint64_t expiredWaiting = 0;     // closed at the deadline before the request arrived
  std::uint64_t expiredServing = 0;     // cut at the deadline while being served
  std::uint64_t tooLarge = 0;           // refused for the body they announced
};

class ConnectionGate {
 public:
  // Serves one connection whose request has arrived, and closes it.
  using ServeConnection = std::function<void(int socket)>;

  ConnectionGate(const GateLimits& limits, ServeConnection serve);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Binds and listens (without SO_REUSEPORT: a port another server holds is an error). The port
  // bound (the one chosen when `port` is 0), or -1 with `error` set.
  int Listen(const std::string& host, int port, std::string& error);
  int ListeningSocket() const { return listening_; }

  // Accepts and dispatches until Stop(); then closes the connections whose requests had not
  // arrived or that no thread had taken yet, and returns once the ones being served are answered.
  void Run();
  // May be called from any thread (not from a signal handler).
  void Stop();  // after Listen

  GateCounts Counts() const;

 private:
  struct Waiting {
    std::string address;
    std::chrono::steady_clock::time_point deadline;
    bool draining = false;  // refused: what the client still sends is read and dropped
  };
  struct Ready {
    int socket;
    std::string address;
    std::chrono::steady_clock::time_point deadline;
  };

  void AcceptAll();
  void CheckArrived(int socket);
  void RefuseTooLarge(int socket, Waiting& waiting);
  void Drain(int socket);
  void CloseWaiting(std::map<int, Waiting>::iterator it);
  void CloseExpired();
  void Release(const std::string& address);
  void ServeThread();
  void Watch();

  GateLimits limits_;
  ServeConnection serve_;
  int listening_ = -1;
  int events_ = -1;  // epoll
  int wake_ = -1;    // eventfd that Stop() signals
  std::atomic<bool> stopping_{false};

  // Connections accepted whose request has not fully arrived (only the gate thread uses these).
  std::map<int, Waiting> waiting_;

  mutable std::mutex mutex_;  // everything below
  std::map<std::string, int> openPerAddress_;
  int open_ = 0;
  GateCounts counts_;
  std::deque<Ready> ready_;
  std::condition_variable readyAdded_;
  // Deadlines of the connections being served, by a duplicate of their socket (kept open until
  // the serving ends, so its number cannot be reused by a later connection meanwhile).
  std::set<std::pair<std::chrono::steady_clock::time_point, int>> serving_;
  std::condition_variable servingChanged_;
  bool threadsStopping_ = false;
  bool watcherStopping_ = false;

  std::vector<std::thread> servingThreads_;
  std::thread watcher_;
};

}  // namespace scoreserver
