#pragma once

/// While one exists, SIGTERM and SIGINT do not end the process but are noted, so that it can end in good order.
class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    static bool received();

private:
    using Handler = void (*)(int);

    Handler earlierTerminate;
    Handler earlierInterrupt;
};
