// The intro's version check: the request it starts and how a reply is compared with the build.
#pragma once

#include <string>

#include "common/request_outcome.h"
#include "engine/http.h"
#include "engine/routine.h"

namespace race {

// The version query of the score server: a routine that hands its outcome to `done`. The online
// mode plugs its request in; without one the intro asks nothing.
using VersionRequest = engine::Routine (*)(engine::HttpClient& http, const std::string& base,
                                           common::OutcomeHandler done);

// True when the server's reply announces a version above the application's: the three characters
// after the first "VersioneAttuale=" and the application's version text, each with its points
// removed, compared as whole numbers (so 1.10 is 110 and above 1.9, which is 19). A reply without
// the marker, with fewer than three characters after it, or with anything but digits and points
// (and likewise such a version text) announces nothing.
bool AnnouncesNewerVersion(const std::string& applicationVersion, const std::string& reply);

}  // namespace race
