#pragma once

namespace harvest {

// Ends of a run that are not failures. They are thrown through the run's steps
// to Execute, which goes straight to the cleanup; they do not derive from
// std::exception, so the catch of a failed request never takes them.

// The termination flag was seen at a checkpoint.
struct RunStopped {};

// A registry search page answered 434: the portal is under maintenance.
struct PortalUnderMaintenance {};

}  // namespace harvest
