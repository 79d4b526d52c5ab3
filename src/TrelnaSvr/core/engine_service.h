#pragma once

/// The engine process's work: it opens the file that the server names and runs the server's requests on it, one at a
/// time, until the server goes. What steers a request under way comes on the control socket. It ends the moment that
/// the socket closes, whatever it is doing, so that it never outlives the server and keeps the file locked.
[[noreturn]] void serveEngineRequests(int requests, int control);
