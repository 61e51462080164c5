// A raw TCP connection on loopback from a chosen address, for playing clients that misbehave.
#pragma once

#include <string>

namespace testsupport {

// A TCP connection to 127.0.0.1:port from the loopback address `from` (any of 127.0.0.0/8), so a
// test or benchmark can play clients from several addresses. -1 when it could not connect.
int ConnectFrom(const std::string& from, int port);

}  // namespace testsupport
