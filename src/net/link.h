// The connection to the other machine, and its one owner: the join and host pages open it, the end of
// a match, a broken link and the quit close it, all through these operations.
#pragma once

enum {
    LINK_OK = 0,
    LINK_UNRESOLVED = 1,    // the address (or this machine's, to host) could not be resolved
    LINK_NO_CONNECTION = 2, // nobody answered, or the wait was given up
    LINK_PORT_IN_USE = 3    // another program listens on the game's port
};

// Connects to the host at a typed address, on the main thread. keep_alive is called between the
// short slices of the connect (the page keeps drawing); returning 1 gives the connect up.
int link_Join(const char* address, int (*keep_alive)());

// Hosting: listens on the game's port, then link_Accept (returns at once) is polled until it says 1,
// a peer being in; link_StopListening closes the listening socket, whatever came of it.
int link_Listen();
int link_Accept();
void link_StopListening();

// Closes the connection, when open. Called by the main thread at the end of a network match and when
// the opening breaks, by the receiver thread when the link fails while it runs (the main thread closes
// only once the receiver has stopped), and at quit.
void link_Close();

// The quit hook: registered once at start-up, before the hooks that stop the receiver thread, so that
// it runs after them (hooks run newest first).
void link_CloseAtQuit();
