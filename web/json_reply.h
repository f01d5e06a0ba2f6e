#pragma once

#include <memory>
#include <string>

#include "engine/json.h"
#include "web/web_message.h"

// The web's JSON reply bodies, written one way: compact, text that is not
// UTF-8 replaced rather than refused.
std::string json_text(const Json& value);

// {"message": ...}: the body of every refusal and failure the web sends.
Json message_body(const std::string& message);
std::string message_text(const std::string& message);

// A JSON reply that no cache keeps.
void send_json_text(WebResponse& response, std::string text, int status = 200);
// The same with a text kept across requests, sent without a copy.
void send_json_text(WebResponse& response, std::shared_ptr<const std::string> text, int status = 200);
void send_json(WebResponse& response, const Json& body, int status = 200);
