// Reaching the library's own function for one connection.
#include "gated_http_server.h"

namespace scoreserver {

namespace {

// cpp-httplib serves one accepted connection in a private member function and keeps its own
// accept loop, which can bound neither a whole request nor the connections of one address. The
// gate accepts instead and hands each connection to that function, named through an explicit
// instantiation (where access is not checked). The call is virtual, so an HTTPS server runs its
// handshake first.
using ServeSocket = bool (httplib::Server::*)(socket_t);
ServeSocket ServeSocketMember();
template <ServeSocket Member>
struct ServeSocketAccess {
  friend ServeSocket ServeSocketMember() { return Member; }
};
template struct ServeSocketAccess<&httplib::Server::process_and_close_socket>;

// The listening socket the library checks is a protected member.
template <typename Base>
class GatedServer : public Base {
 public:
  using Base::Base;
  ~GatedServer() override { this->svr_sock_ = INVALID_SOCKET; }  // the gate closes its own
  void ListensOn(int socket) { this->svr_sock_ = socket; }
};

}  // namespace

std::unique_ptr<httplib::Server> MakeGatedServer(const std::string& certificate,
                                                 const std::string& key) {
  if (certificate.empty()) return std::make_unique<GatedServer<httplib::Server>>();
  auto server = std::make_unique<GatedServer<httplib::SSLServer>>(certificate.c_str(), key.c_str());
  if (!server->is_valid()) return nullptr;
  return server;
}

void ListenThrough(httplib::Server& server, int listeningSocket) {
  if (auto* plain = dynamic_cast<GatedServer<httplib::Server>*>(&server)) {
    plain->ListensOn(listeningSocket);
  } else if (auto* tls = dynamic_cast<GatedServer<httplib::SSLServer>*>(&server)) {
    tls->ListensOn(listeningSocket);
  }
}

void ServeConnection(httplib::Server& server, int socket) {
  static const ServeSocket serve = ServeSocketMember();
  (server.*serve)(socket);
}

}  // namespace scoreserver
