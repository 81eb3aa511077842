/*
 * Asks libcurl for its TLS support and accepts it only when the TLS library's name contains
 * "OpenSSL".
 */
#include "platform/TlsCheck.h"

#include <curl/curl.h>

#include <cstring>

namespace platform {

bool tlsLibraryAvailable()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0 || info->ssl_version == nullptr)
        return false;
    return std::strstr(info->ssl_version, "OpenSSL") != nullptr;
}

}  // namespace platform
