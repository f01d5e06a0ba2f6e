#pragma once

class QObject;
class RequestRegistry;
class WebCommandHandler;
class WebServerThread;

// Connects the server thread's six signals to `handler`, queued onto the thread
// of `gui_context` (an object living on the GUI thread; usually the handler itself).
// Main, the web test fixture and the web benchmarks all wire through here.
//
// Win and swap commands are registered as pending when their route emits; the
// from_api bracket here removes them once the handler has returned, so a read
// that waits for pending commands sees their result, and "/sideswap" answers
// with the new sides instead of waiting its full 2 seconds.
void connect_web_commands(WebServerThread& thread, QObject& gui_context, WebCommandHandler& handler,
                          RequestRegistry& registry);
