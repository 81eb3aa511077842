#pragma once

#include "harvest/uScraper.h"

// The harvest run as the command line runs it: a TScraper whose thread gives
// back its OpenSSL state (error queue and the like) as the run's body ends.
// OpenSSL would free it from the thread's exit handlers, but those run after
// QThread::wait() has returned, and the command line exits right after the
// run: the state would still be held at exit.
class HeadlessRun : public TScraper {
public:
    using TScraper::TScraper;

protected:
    void run() override;
};
