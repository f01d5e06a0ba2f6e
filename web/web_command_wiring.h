#pragma once

struct ControlState;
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
//
// A command whose tournament generation is no longer `control`'s (New, Open, an
// import or a load came between its check and its turn) is dropped here with a
// WARNING naming it; a dropped win or swap is still finished in the registry.
void connect_web_commands(WebServerThread& thread, QObject& gui_context, WebCommandHandler& handler,
                          RequestRegistry& registry, const ControlState& control);

// Runs, on the calling (GUI) thread, the web commands queued onto it so far. The
// clean end calls it while and after it closes ControlState::commands, so every
// command let in is applied before the last label pass and recovery copy.
void apply_queued_web_commands();
