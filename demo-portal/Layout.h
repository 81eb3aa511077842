#pragma once

#include <string>
#include <utility>
#include <vector>

namespace portal {

// The frame every page of the site shares: head with styles and scripts, the
// header with its menus, breadcrumbs, the footer and a few hidden dialogs. None
// of it holds a marker that the harvesting tool looks for.
struct Frame {
    std::string title;
    std::vector<std::pair<std::string, std::string>> breadcrumbs;  // label, link
    std::string bodyClass;
};

std::string renderDocument(const Frame& frame, const std::string& content);

}  // namespace portal
