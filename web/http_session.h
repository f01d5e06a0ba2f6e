#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "web/beast.h"
#include "web/session_host.h"
#include "web/web_message.h"

// One client connection of HttpServer, on its I/O thread: reads requests with
// Beast's parser under the server's limits, refuses what breaks them (with a
// JSON message, then closes), answers each complete request at once or hands
// it to the route pool (see HttpServer), and writes the reply. It reaches its
// server only through SessionHost. Pipelined
// requests are served one after the other: nothing more is parsed or read
// before the last reply is written, so a slow reader costs one reply at a time.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  using Clock = std::chrono::steady_clock;
  using Position = SessionHost::Position;

  // `lane`: the I/O thread's context that `socket` belongs to.
  HttpSession(SessionHost& server, asio::io_context& lane, tcp::socket socket);

  // Where the server's list holds it; before start().
  void listed_at(Position position) { position_ = position; }

  // ---- its lane ----
  void start();
  // Closes the socket at once and leaves the server's list.
  void close();

  // ---- any thread ----
  const asio::io_context& lane() const { return lane_; }
  // Waiting for a request, or for the rest of one, and not being dropped:
  // such a connection may be dropped to make room.
  bool waiting() const {
    const State state = state_;
    return !dropping_ && (state == State::Waiting || state == State::Receiving);
  }
  Clock::time_point waiting_since() const { return waiting_since_; }
  // Closes the connection on its lane, soon.
  void drop();

 private:
  enum class State { Waiting, Receiving, Serving, Lingering, Closed };

  void read_more();
  void on_read(beast::error_code error, std::size_t received);
  void begin_request();
  // Parses what is buffered; reads more, refuses or serves.
  void process();
  void serve();
  void reply(const WebRequest& request, WebResponse response, bool close_after);
  void write(const WebRequest& request, WebResponse response, bool close_after);
  void after_write(bool close_after);
  void refuse(int status, const std::string& message);
  void linger();
  WebRequest request_for_log() const;

  SessionHost& server_;
  asio::io_context& lane_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  asio::steady_timer deadline_;
  // Written on the lane; read by any lane looking for a connection to drop.
  std::atomic<State> state_{State::Waiting};
  std::atomic<Clock::time_point> waiting_since_;
  std::atomic<bool> dropping_{false};
  bool deadline_passed_ = false;
  std::size_t served_ = 0;
  std::size_t discarded_ = 0;
  std::size_t head_consumed_ = 0;  // of the current request's head, taken by the parser
  std::string remote_addr_;
  int remote_port_ = 0;
  Position position_;
};

// Why the unparsed bytes of a request head must be refused at once (status
// and message), or 0: a line ending in LF alone (Beast waits for CRLF CRLF,
// so it would sit until the deadline), a request line over
// `max_request_line`, a header line over `max_header_line` (Beast limits
// only the whole head).
struct EarlyRefusal {
  int status = 0;
  std::string message;
};
EarlyRefusal refuse_head_early(std::string_view head, bool start_line_parsed, std::size_t max_request_line,
                               std::size_t max_header_line);
