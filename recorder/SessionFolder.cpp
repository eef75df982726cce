/*
 * Turns a time stamp into a folder that this call alone has made: the base comes first, then
 * numbered names are tried until the system reports one as created.
 */
#include "recorder/SessionFolder.h"

#include "recording/NewFile.h"
#include "recording/RecFile.h"

namespace recorder {

namespace {

// Names tried in one second before giving up.
constexpr int kMaxSessionsPerStamp = 1000;

}  // namespace

std::string ClaimSessionFolder(const std::string& base, const std::string& stamp,
                               std::string* err) {
    if (!rec::MakeFolders(base, err)) {
        return {};
    }
    for (int n = 1; n <= kMaxSessionsPerStamp; ++n) {
        // The first try is the bare stamp, so suffixes run from -2 to -1000.
        std::string folder = rec::JoinPath(base, n == 1 ? stamp : stamp + "-" + std::to_string(n));
        switch (rec::CreateFolder(folder, err)) {
            case rec::EFolderMade::Made:
                return folder;
            case rec::EFolderMade::Failed:
                // Only a taken name leads to another try; any other failure ends the search.
                return {};
            case rec::EFolderMade::Taken:
                break;
        }
    }
    *err = "every folder name for " + rec::JoinPath(base, stamp) + " is taken (up to -" +
           std::to_string(kMaxSessionsPerStamp) + ")";
    return {};
}

}  // namespace recorder
