#pragma once

class ChangePipeline;
class EventHub;

// The live events follow every change as one observer of the pipeline, added
// once the server that sends them exists. Returns the id remove_observer takes:
// the observer goes before the server does.
int follow_with_live_events(ChangePipeline& pipeline, EventHub& events);
