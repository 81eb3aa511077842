#pragma once

namespace platform {

// Whether this build can make the TLS connections the run needs: the HTTP
// client's library was built with TLS support through OpenSSL.
bool tlsLibraryAvailable();

}  // namespace platform
