#pragma once

#include <string>

// The pages of the portal's errors and of the answers that faults give.
namespace portal {

inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

// An error page as the portal's front server shows it.
std::string errorPage(int status, const std::string& reason);

}  // namespace portal
