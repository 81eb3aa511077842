#include "cli/HeadlessRun.h"

#include <openssl/crypto.h>

void HeadlessRun::run()
{
    TScraper::run();
    // The run has released its HTTP client: nothing uses TLS on this thread now.
    OPENSSL_thread_stop();
}
