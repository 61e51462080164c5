// cpp-httplib behind the connection gate: the library parses and answers one connection at a
// time, handed to it by the gate, instead of accepting for itself.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

namespace scoreserver {

// A server for plain HTTP, or HTTPS with the certificate (chain) and key files; null when those
// cannot be used.
std::unique_ptr<httplib::Server> MakeGatedServer(const std::string& certificate,
                                                 const std::string& key);

// Tells the library the gate's listening socket is its own: it reads a request only while its
// server listens.
void ListenThrough(httplib::Server& server, int listeningSocket);

// Serves one accepted connection (for HTTPS, after its handshake) and closes it.
void ServeConnection(httplib::Server& server, int socket);

}  // namespace scoreserver
