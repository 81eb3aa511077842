#pragma once

#include <QByteArray>
#include <QString>

namespace harvest {

// Settings of a run that do not come from the window's controls.
struct RunSettings {
    // Portal base address: scheme and host, no trailing slash.
    QString portalBase;
    // Why the environment's settings cannot be used (PLAN_HARVESTER_PORTAL set
    // but empty or blank); empty when they can. A front end refuses to start a
    // run while it is set.
    QString refusal;
    // Trust store (PEM) for the portal's certificate; empty: the system's store.
    QString caFile;
    // Pass phrase of the client key "01key.pem". Never logged or shown.
    QByteArray keyPassphrase;
    // Where "proxy.txt" is read and the table, workbook, print-form copies and
    // log file are written; ends with '/'.
    QString folder;

    // Seconds without any activity after which a request fails.
    int inactivityTimeoutSeconds = 120;
    // Seconds a request may take in all, however steadily the portal trickles
    // (ample for a 200 MB print form; tests shorten it).
    int requestDeadlineSeconds = 600;
    // The most a response body may hold (64 MB: far above any page or print
    // form of the portal); a larger one fails its request, which is not sent
    // again. Tests lower it, also for whole programs:
    // PLAN_HARVESTER_TEST_RESPONSE_LIMIT_BYTES (bytes, at most this default) is
    // read by fromEnvironment() for the test suite only.
    qint64 maxResponseBytes = qint64(64) * 1024 * 1024;
    // Pause after a failed attempt of a request block. Tests shorten it, also
    // for whole programs: PLAN_HARVESTER_TEST_RETRY_PAUSE_MS (milliseconds, at
    // most this default) is read by fromEnvironment() for the test suite only.
    int retryPauseMs = 1000;
    // Load a customer page or card once per run and reuse it for later plans
    // of the same customer (off only to compare with a run without reuse).
    bool reusePages = true;
    // Keep the run journal beside the table, so that the run can be continued
    // when it is interrupted (off only to measure what it costs).
    bool keepJournal = true;
    // Make the workbook at the end of a run that wrote positions.
    bool makeWorkbook = true;
    // Open the workbook with the desktop shell once it is saved.
    bool openWorkbook = true;

    // The build's settings, each overridden by its environment variable when set:
    // PLAN_HARVESTER_PORTAL, PLAN_HARVESTER_CA_FILE, PLAN_HARVESTER_KEY_PASSPHRASE;
    // the test suite's retry pause (above). folder is the program's folder.
    // A PLAN_HARVESTER_PORTAL that is set but blank never falls back to the
    // build's address: portalBase stays empty and refusal says why.
    static RunSettings fromEnvironment();

    // The host name of portalBase, for the window's caption.
    QString portalHost() const;
};

}  // namespace harvest
