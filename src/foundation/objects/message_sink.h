#pragma once
// The message sink: a replaceable object the application offers incoming
// messages to before it handles them itself. The program installs the
// default sink, which takes no message; gMessageSink points at the sink in
// use.
#include <cstdint>

class CMessageSink {
public:
    CMessageSink();
    CMessageSink(const CMessageSink&) = delete;
    CMessageSink& operator=(const CMessageSink&) = delete;
    // Clears active; when gMessageSink points at this sink it goes back to
    // the default sink, or to null when this is the default sink.
    virtual ~CMessageSink();

    // Sets active; returns true.
    virtual bool open();
    // Clears active.
    virtual void close();
    // Offers a message; true when the sink took it. The default takes none.
    virtual bool accept(uintptr_t value, uint32_t flags);

    bool isActive() const { return mActive; }

protected:
    bool mActive = false;
};

// The sink in use; the default sink from program start.
extern CMessageSink* gMessageSink;
// The sink the program installs at start-up.
CMessageSink& defaultMessageSink();

// The bodies of the application object's message-sink hooks, which the
// shell's application calls (foundation cannot see the application):
// offers value to the sink (accept with flags 0) and returns its answer,
// false when there is no sink.
bool offerToMessageSink(uintptr_t value);
// Opens the sink; false when there is none.
bool openMessageSink();
// Closes the sink when it is active.
void closeMessageSink();
