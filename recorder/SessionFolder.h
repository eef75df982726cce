// The folder of a new session under the recordings folder, claimed by creating it: two
// recorders started in the same second never share one.
#pragma once

#include <string>

namespace recorder {

// Creates base (and its parents) when missing, then the first of stamp, stamp-2, stamp-3...
// that this call creates itself: a name that exists already belongs to someone else. Returns
// the folder; empty, with the reason in err, when none can be made.
std::string ClaimSessionFolder(const std::string& base, const std::string& stamp, std::string* err);

}  // namespace recorder
