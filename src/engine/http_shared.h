// What the HTTP clients (libcurl, the browser's fetch) share inside the engine.
#pragma once

#include "engine/http.h"

namespace engine {

// Runs a request's completion; one that throws is logged and the game goes on.
void RunCompletion(const HttpClient::Completion& done, HttpResult result);

}  // namespace engine
