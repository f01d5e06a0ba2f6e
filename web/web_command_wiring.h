#pragma once

struct ControlState;
class QObject;
class RequestRegistry;
class TournamentService;
class WebServerThread;

// The one seam between the web controller's routes and the core: connects the
// server thread's five command signals to `service`, queued onto the thread of
// `store_context` (an object living on the thread that owns the store). Main, the
// web tests and the web benchmarks all wire through here.
//
// Each command leaves the server's command backlog as it arrives. Win and swap
// commands are registered as pending when their route emits; the from_api
// bracket here removes them once the service has returned (or, for a win, once
// the label pass it asked for has written), so a read that waits for pending
// commands sees their result, and "/sideswap" answers with the new sides instead
// of waiting its full 2 seconds.
//
// A command whose tournament generation is no longer `control`'s (New, Open, an
// import or a load came between its check and its turn) is dropped here with a
// WARNING naming it; a dropped win or swap is still finished in the registry.
void connect_web_commands(WebServerThread& thread, QObject& store_context, TournamentService& service,
                          RequestRegistry& registry, const ControlState& control);

// Runs, on the calling (GUI) thread, the web commands queued onto it so far. The
// clean end calls it while and after it closes ControlState::commands, so every
// command let in is applied before the last label pass and recovery copy.
void apply_queued_web_commands();
