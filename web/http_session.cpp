/*
 * Carries one connection through its requests: it reads into a buffer, refuses bad heads, parses,
 * gets an answer at once or from the route pool, writes the reply and starts again. The state
 * decides what a finished read or an expired timer means: Waiting between requests, Receiving once
 * bytes arrive, Serving while answering, Lingering after a refusal, Closed at the end. While the
 * server runs, reads, writes and state changes happen on the session's lane, and each pending
 * operation holds a shared pointer that keeps the session alive. Bytes left in the buffer after a
 * request belong to the next one.
 */
#include "web/http_session.h"

#include <algorithm>
#include <array>

#include "web/event_hub.h"
#include "web/json_reply.h"
#include "web/trimmed.h"

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kMaxDiscarded = 256 * 1024;  // read after a refusal before giving up on a clean close

// The methods HTTP defines; any other token is answered 405.
bool is_http_method(std::string_view method) {
  static constexpr std::array<std::string_view, 10> methods = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                               "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

std::string_view buffered(const beast::flat_buffer& buffer) {
  return {static_cast<const char*>(buffer.data().data()), buffer.size()};
}

// A parsed head the routes must never see.
EarlyRefusal refuse_parsed_head(const http::request_parser<http::string_body>& parser, std::size_t max_request_line,
                                std::size_t max_header_line) {
  const auto& head = parser.get();
  if (!is_http_method(view(head.method_string()))) return {405, "Method Not Allowed"};
  // The 10 stands for the two spaces and the eight characters of "HTTP/1.1": "GET /schedule
  // HTTP/1.1" counts 3 + 9 + 10 = 22. The 2 added for a header line below is its colon and space.
  if (head.target().size() + head.method_string().size() + 10 > max_request_line) {
    return {414, "The request line is too long."};
  }
  std::size_t hosts = 0;
  for (const auto& field : head) {
    if (field.name_string().size() + 2 + field.value().size() > max_header_line) {
      return {431, "The request headers are too large."};
    }
    // Refused whatever its value, so a body's length comes from Content-Length alone.
    if (field.name() == http::field::transfer_encoding) return {411, "A request body needs a Content-Length."};
    if (field.name() == http::field::host) {
      if (++hosts > 1) return {400, "The request has more than one Host header."};
      if (trimmed_blanks(view(field.value())).empty()) return {400, "The request's Host header is empty."};
    }
  }
  return {};
}

WebResponse internal_error() {
  WebResponse response;
  response.status = 500;
  response.set_content(message_text("Internal Server Error"), "application/json");
  return response;
}

EarlyRefusal refusal_for(const beast::error_code& error) {
  if (error == http::error::header_limit) return {431, "The request headers are too large."};
  if (error == http::error::body_limit) return {413, "The request body is too large."};
  if (error == http::error::bad_content_length) return {400, "The Content-Length cannot be read."};
  return {400, "The request cannot be read."};
}

}  // namespace

// Checks the raw bytes before the parser sees them: line endings first, then the length of the
// first line in the buffer. A line whose end has not arrived is measured by what is here, so an
// endless one is refused once it passes its limit. Later lines are measured when they reach the
// front, or in refuse_parsed_head().
EarlyRefusal refuse_head_early(std::string_view head, bool start_line_parsed, std::size_t max_request_line,
                               std::size_t max_header_line) {
  // Only this request's head: the bytes after it may be the next request.
  const std::size_t head_end =
      start_line_parsed && head.substr(0, 2) == "\r\n" ? 0 : head.find("\r\n\r\n");
  const std::string_view scanned = head.substr(0, head_end == std::string_view::npos ? head.size() : head_end + 4);
  for (std::size_t i = scanned.find('\n'); i != std::string_view::npos; i = scanned.find('\n', i + 1)) {
    if (i == 0 || scanned[i - 1] != '\r') return {400, "A line of the request does not end in CR LF."};
  }
  const std::size_t line_end = scanned.find("\r\n");
  const std::size_t line_length = line_end == std::string_view::npos ? scanned.size() : line_end;
  if (!start_line_parsed && line_length > max_request_line) return {414, "The request line is too long."};
  if (start_line_parsed && line_length > max_header_line) return {431, "The request headers are too large."};
  return {};
}

HttpSession::HttpSession(SessionHost& server, asio::io_context& lane, tcp::socket socket)
    : server_(server), lane_(lane), stream_(std::move(socket)), deadline_(lane), waiting_since_(Clock::now()) {
  beast::error_code ignored;
  stream_.socket().set_option(tcp::no_delay(true), ignored);
  const tcp::endpoint remote = stream_.socket().remote_endpoint(ignored);
  if (!ignored) {
    remote_addr_ = remote.address().to_string();
    remote_port_ = remote.port();
  }
}

// Kept out of the constructor because shared_from_this() needs the shared pointer that make_shared
// returns.
void HttpSession::start() {
  read_more();
}

// May be called more than once; only the first call acts. The state is set before anything is
// cancelled, so the handlers of aborted reads and writes find Closed and return without touching
// the connection.
void HttpSession::close() {
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  deadline_.cancel();
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
  server_.forget(position_);  // may drop the last owner: nothing after this
}

// Called from the first lane with the server's list mutex held, so the close is posted to the
// session's own lane, where forget() can take that mutex later.
void HttpSession::drop() {
  dropping_ = true;
  asio::post(lane_, [self = shared_from_this()] { self->close(); });
}

void HttpSession::read_more() {
  if (state_ == State::Waiting) {
    const ServerLimits& limits = server_.limits();
    // A later request gets the time announced in the Keep-Alive header plus a grace: told
    // "timeout=5" with a grace of 2 seconds, a client is cut off after 7, so a request sent at the
    // last moment still gets in.
    stream_.expires_after(served_ == 0 ? limits.idle_timeout : limits.keep_alive_timeout + limits.keep_alive_grace);
  } else {
    stream_.expires_never();  // the request deadline has its own timer, so a 408 can still be sent
  }
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          [self = shared_from_this()](beast::error_code error, std::size_t received) {
                            self->on_read(error, received);
                          });
}

void HttpSession::on_read(beast::error_code error, std::size_t received) {
  if (state_ == State::Closed) return;
  if (state_ == State::Lingering) {
    discarded_ += received;
    // With full reads of 16 KiB, the 16th reaches exactly 256 KiB and reading goes on; the 17th
    // passes the limit and closes.
    if (error || discarded_ > kMaxDiscarded) {
      close();
      return;
    }
    linger();
    return;
  }
  // An aborted read alone does not say why it ended. The flag set by the deadline timer tells a
  // late request, which gets a 408, from an idle time-out or a failure, which just closes.
  if (error == asio::error::operation_aborted && deadline_passed_) {
    refuse(408, "The request did not arrive in time.");
    return;
  }
  if (error) {  // idle time-out, the client closed or failed
    close();
    return;
  }
  buffer_.commit(received);
  if (state_ == State::Waiting) begin_request();
  process();
}

// Starts the clock for one whole request, so a client sending a byte now and then gains no time.
// On expiry the timer only cancels the pending read; on_read() then sends the 408. An expiry found
// in another state is ignored, as the request is already complete or refused.
void HttpSession::begin_request() {
  state_ = State::Receiving;
  deadline_passed_ = false;
  deadline_.expires_after(server_.limits().request_deadline);
  deadline_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || self->state_ != State::Receiving) return;
    self->deadline_passed_ = true;
    beast::error_code ignored;
    self->stream_.socket().cancel(ignored);
  });
}

void HttpSession::process() {
  const ServerLimits& limits = server_.limits();
  if (!parser_) {
    parser_.emplace();
    head_consumed_ = 0;
    parser_->header_limit(static_cast<std::uint32_t>(limits.max_head));
    parser_->body_limit(limits.max_body);
  }
  // One put() can end with the head complete and the body still to come, so the loop goes round
  // again on what is left in the buffer. It leaves for read_more() when more bytes are needed, and
  // on_read() comes back here with the same parser.
  while (!parser_->is_done()) {
    if (buffer_.size() == 0) {
      read_more();
      return;
    }
    const bool head_done_before = parser_->is_header_done();
    if (!head_done_before) {
      const EarlyRefusal early = refuse_head_early(buffered(buffer_), head_consumed_ > 0, limits.max_request_line,
                                                   limits.max_header_line);
      if (early.status != 0) {
        refuse(early.status, early.message);
        return;
      }
      // Beast limits what it has not consumed yet; the limit is for the whole head.
      if (head_consumed_ >= limits.max_head) {
        refuse(431, "The request headers are too large.");
        return;
      }
      parser_->header_limit(static_cast<std::uint32_t>(limits.max_head - head_consumed_));
    }
    beast::error_code error;
    // The parser takes the start line and each whole header line as soon as
    // they are here, even when it asks for more.
    const std::size_t used = parser_->put(buffer_.data(), error);
    if (error && error != http::error::need_more) {
      const EarlyRefusal refusal = refusal_for(error);
      refuse(refusal.status, refusal.message);
      return;
    }
    buffer_.consume(used);
    if (!head_done_before) head_consumed_ += used;
    if (error == http::error::need_more) {
      read_more();
      return;
    }
    // True once per request, when the head has just been completed, so a refusal goes out without
    // waiting for the body.
    if (!head_done_before && parser_->is_header_done()) {
      const EarlyRefusal refusal = refuse_parsed_head(*parser_, limits.max_request_line, limits.max_header_line);
      if (refusal.status != 0) {
        refuse(refusal.status, refusal.message);
        return;
      }
    }
  }
  serve();
}

void HttpSession::serve() {
  http::request<http::string_body> message = parser_->release();
  parser_.reset();
  deadline_.cancel();
  stream_.expires_never();
  state_ = State::Serving;
  WebRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.path = decoded_target_path(request.target);
  request.version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
  request.remote_addr = remote_addr_;
  request.remote_port = remote_port_;
  for (const auto& field : message) request.set_header(std::string(field.name_string()), std::string(field.value()));
  request.body = std::move(message.body());
  ++served_;
  // served_ already counts this request: with keep_alive_requests at 100, the 100th reply is the
  // one that closes.
  const bool close_after = !message.keep_alive() || served_ >= server_.limits().keep_alive_requests;
  {
    WebResponse response;
    bool answered = false;
    // An exception let out of here would escape the lane's run() and end its thread.
    try {
      answered = server_.answer_at_once(request, response);
    } catch (...) {
      answered = true;
      response = internal_error();
    }
    if (answered) {
      reply(request, std::move(response), close_after);
      return;
    }
  }
  // The route runs on a pool thread and touches no session state; its response is posted back so
  // that reply() runs on the lane. No read is pending meanwhile, so pipelined requests wait their
  // turn.
  asio::post(server_.route_pool(), [self = shared_from_this(), request = std::move(request), close_after]() mutable {
    WebResponse response;
    try {
      response = self->server_.answer(request);
    } catch (...) {
      response = internal_error();
    }
    asio::post(self->lane_, [self, request = std::move(request), response = std::move(response),
                                     close_after]() mutable { self->reply(request, std::move(response), close_after); });
  });
}

void HttpSession::reply(const WebRequest& request, WebResponse response, bool close_after) {
  if (state_ == State::Closed) return;
  if (response.event_stream != EventStream::none) {
    EventHub* hub = server_.event_hub();
    // The place is reserved before the socket is given away, because a refusal still needs the
    // socket for its reply. From here hand_to_events() fills the place or gives it back.
    if (hub != nullptr && hub->reserve()) {
      server_.log_access(request, response);
      WebHeaders headers = std::move(response.headers);
      for (const auto& [name, value] : server_.every_reply_headers()) {
        if (headers.find(name) == headers.end()) headers.emplace(name, value);
      }
      stream_.expires_never();
      server_.hand_to_events(std::move(stream_.socket()), response.event_stream, std::move(headers),
                             request.get_header_value("Last-Event-ID"));
      // Set by hand instead of through close(), which would shut down a connection the hub is
      // taking over.
      state_ = State::Closed;
      deadline_.cancel();
      server_.forget(position_);  // may drop the last owner: nothing after this
      return;
    }
    response = WebResponse();
    response.status = hub != nullptr ? 503 : 404;
    response.set_header("Cache-Control", "no-store");
    response.set_content(
        message_text(hub != nullptr ? "Too many live event streams are open. Try again later." : "Not Found"),
        "application/json");
  }
  write(request, std::move(response), close_after);
}

void HttpSession::write(const WebRequest& request, WebResponse response, bool close_after) {
  // Logged first, while the response still has its body; the next step may move it out.
  server_.log_access(request, response);
  // One shared text: a kept body is written as it is, any other moved in.
  const std::shared_ptr<const std::string> text =
      response.kept_body ? response.kept_body : std::make_shared<const std::string>(std::move(response.body));
  auto message = std::make_shared<http::response<http::span_body<const char>>>();
  message->version(11);
  message->result(static_cast<unsigned>(response.status));
  for (const auto& [name, value] : response.headers) message->insert(name, value);
  for (const auto& [name, value] : server_.every_reply_headers()) {
    if (!response.has_header(name)) message->insert(name, value);
  }
  if (close_after) {
    message->set(http::field::connection, "close");
  } else {
    message->set(http::field::keep_alive, "timeout=" + std::to_string(server_.limits().keep_alive_timeout.count()));
  }
  const bool head_only = request.method == "HEAD";
  // A HEAD reply states the length the body would have, though none is sent.
  message->content_length(text->size());
  if (!head_only) message->body() = {text->data(), text->size()};
  stream_.expires_after(server_.limits().write_timeout);
  // The message only views the text, and the write outlives this function, so the handler holds
  // both until it is done.
  http::async_write(stream_, *message,
                    [self = shared_from_this(), message, text, close_after](beast::error_code error, std::size_t) {
                      if (self->state_ == State::Closed) return;
                      if (error) {
                        self->close();
                        return;
                      }
                      self->after_write(close_after);
                    });
}

void HttpSession::after_write(bool close_after) {
  if (close_after) {
    close();
    return;
  }
  state_ = State::Waiting;
  waiting_since_ = Clock::now();
  // These bytes have already been read, so waiting for another read could stall a client that has
  // nothing more to send.
  if (buffer_.size() > 0) {  // the next request was pipelined behind this one
    begin_request();
    process();
  } else {
    read_more();
  }
}

void HttpSession::refuse(int status, const std::string& message) {
  // Taken before the parser is reset, since the method and target may exist only there.
  WebRequest request = request_for_log();
  parser_.reset();
  deadline_.cancel();
  state_ = State::Serving;
  WebResponse response;
  response.status = status;
  response.set_content(message_text(message), "application/json");
  if (status == 405) response.set_header("Allow", "GET");
  server_.log_access(request, response);
  auto reply = std::make_shared<http::response<http::string_body>>();
  reply->version(11);
  reply->result(static_cast<unsigned>(status));
  // After a refusal it is unclear where the next request would start, so the connection is not
  // used again.
  reply->set(http::field::connection, "close");
  for (const auto& [name, value] : response.headers) reply->insert(name, value);
  for (const auto& [name, value] : server_.every_reply_headers()) reply->insert(name, value);
  reply->body() = response.body;
  reply->prepare_payload();
  stream_.expires_after(server_.limits().write_timeout);
  http::async_write(stream_, *reply, [self = shared_from_this(), reply](beast::error_code error, std::size_t) {
    if (self->state_ == State::Closed) return;
    if (error) {
      self->close();
      return;
    }
    // Closing with unread input would reset the connection and could take the
    // reply with it: close the sending side and read on for a moment first.
    beast::error_code ignored;
    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    self->state_ = State::Lingering;
    self->buffer_.clear();
    // Set once for the whole linger and not renewed by linger(), so a client that keeps sending
    // cannot stretch it.
    self->stream_.expires_after(self->server_.limits().linger);
    self->linger();
  });
}

void HttpSession::linger() {
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          [self = shared_from_this()](beast::error_code error, std::size_t received) {
                            // The bytes were never committed, so nothing piles up; on_read() only
                            // counts them and then lingers on or closes.
                            self->buffer_.clear();
                            self->on_read(error, received);
                          });
}

// The request line's method, target and version, as far as they can be read.
WebRequest HttpSession::request_for_log() const {
  WebRequest request;
  request.remote_addr = remote_addr_;
  request.remote_port = remote_port_;
  if (parser_ && head_consumed_ > 0) {
    request.method = std::string(parser_->get().method_string());
    request.target = std::string(parser_->get().target());
    request.version = parser_->get().version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    return request;
  }
  const std::string_view bytes = buffered(buffer_);
  // With no line end yet, find_first_of() gives npos and the minimum caps the logged line at 512
  // bytes.
  const std::string_view line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), std::size_t{512}));
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  request.method = std::string(line.substr(0, first));
  // Split at the first and last space, so a target with spaces stays whole: "GET /a b HTTP/1.1"
  // has them at 3 and 8 and gives "/a b". With fewer than two spaces, target and version are not
  // set.
  if (first != std::string_view::npos && last > first) {
    request.target = std::string(line.substr(first + 1, last - first - 1));
    request.version = std::string(line.substr(last + 1));
  }
  return request;
}
