#pragma once

namespace harvest {

// Ends of a run that are not failures. They are thrown from a checkpoint or a
// search page through the run's steps to the run's own catch (TScraper's
// runSteps), which goes straight to the cleanup; they do not derive from
// std::exception, so no catch of a failure ever takes them.

// The termination flag was seen at a checkpoint.
struct RunStopped {};

// A registry search page answered 434: the portal is under maintenance.
struct PortalUnderMaintenance {};

}  // namespace harvest
