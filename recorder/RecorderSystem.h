// What the recorder does differently on each operating system: finding the maker's library
// beside itself, letting go of it, the default recordings folder, the wall clock's date.
// RecorderSystem_posix.cpp and RecorderSystem_win32.cpp implement it; CMake picks one.
#pragma once

#include <string>

#include "system/Module.h"

namespace recorder {

// The name that starts the recorder's lines on standard error.
extern const char* const kRecorderName;
// File name of the maker's library, renamed to sit beside the recorder.
extern const char* const kMakerLibraryName;
// The one name a recorder exports besides the camera library's entries (Exports.cpp): found in
// the library meant as the maker's, it says that library is a recorder.
inline constexpr const char kRecorderMarkerName[] = "ZOLVREC_IsRecorder";

// Absolute path of the folder holding this library; empty when the system cannot say.
std::string OwnFolder();

// Lets go of the maker's library as the recorder is taken down. Windows takes the recorder
// down inside DllMain, where FreeLibrary is not safe: there the maker's DLL stays mapped until
// the process ends, as the viewer keeps its camera library.
void ReleaseMakerLibrary(CModule& maker);

// The value of an environment variable (UTF-8), empty when unset.
std::string EnvironmentText(const char* name);

// Where sessions go when ZOLVREC_DIR is not set: the user's data folder
// ($XDG_DATA_HOME/zolveye/recordings, %LOCALAPPDATA%\zolveye\recordings); empty when unknown.
std::string DefaultRecordingsFolder();

// Puts the calling thread below the others of the process: the writer yields the processor to
// the host's window thread.
void LowerThisThreadPriority();

// Local date and time for a folder name (2026-12-16_16-29-04) and UTC in ISO 8601.
std::string LocalStamp();
std::string UtcIsoTime();

}  // namespace recorder
