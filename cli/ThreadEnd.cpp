/*
 * Passes the work to OpenSSL's thread cleanup, keeping its header from callers.
 */
#include "cli/ThreadEnd.h"

#include <openssl/crypto.h>

namespace cli {

void ReleaseThreadTlsState()
{
    OPENSSL_thread_stop();
}

}  // namespace cli
