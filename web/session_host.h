#pragma once

#include <list>
#include <memory>
#include <string>

#include "web/beast.h"
#include "web/server_limits.h"
#include "web/web_message.h"

class EventHub;
class HttpSession;

// What a connection needs from the server that accepted it: the limits, the
// two ways a request is answered, the access log, the headers of every reply,
// the event streams and its place in the server's list. HttpServer is the
// host; a session knows nothing else of it.
class SessionHost {
 public:
  using Position = std::list<std::shared_ptr<HttpSession>>::iterator;

  virtual const ServerLimits& limits() const = 0;
  // On the session's I/O thread: answers what costs little and never waits,
  // true when it did; false leaves the request to answer().
  virtual bool answer_at_once(const WebRequest& request, WebResponse& response) const = 0;
  // On the route pool (see route_pool()).
  virtual WebResponse answer(const WebRequest& request) const = 0;
  virtual asio::thread_pool& route_pool() = 0;
  virtual void log_access(const WebRequest& request, const WebResponse& response) const = 0;
  virtual const WebHeaders& every_reply_headers() const = 0;
  // Where an event_stream reply's connection goes; none answers it 404.
  virtual EventHub* event_hub() const = 0;
  // Takes over the socket of an event stream whose place the hub reserved.
  virtual void hand_to_events(tcp::socket socket, EventStream stream, WebHeaders headers,
                              std::string last_event_id) = 0;
  // The session closed: it leaves the list, which may drop its last owner.
  virtual void forget(Position position) = 0;

  virtual ~SessionHost() = default;
};
