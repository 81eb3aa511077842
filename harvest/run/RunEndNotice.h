#pragma once

#include "harvest/record/RunConclusion.h"
#include "harvest/record/RunEnd.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

class QObject;

namespace harvest {

// How a run ended, written once on the run's thread when its body has
// returned and read by the front end's thread. waitFor() synchronises through
// standard primitives, so a thread checker sees everything the run did before
// it published its end.
class RunEndNotice {
public:
    struct Facts {
        RunEnd end = RunEnd::NotEnded;
        QString result;         // the last outcome text ("ok", or a text holding "ERROR")
        bool logSaved = false;  // the log file holds the whole log
        long connections = 0;   // connections the run's client opened
        RunCheck check;
    };

    // The run's thread, before publish().
    void record(Facts facts);
    // The run's thread, last of all: the end is published and waiters wake.
    // selfToFree, when given, is deleted later on its own thread; under the
    // lock, so that a waiter that destroys the run as soon as it wakes finds
    // this thread done with it.
    void publish(QObject* selfToFree);

    // Waits until the end is published, at most timeout; true when it is.
    bool waitFor(std::chrono::milliseconds timeout) const;
    Facts facts() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_published;
    bool m_isPublished = false;  // guarded by m_mutex, as is m_facts
    Facts m_facts;
};

}  // namespace harvest
