// The stand-in camera's settings, read from ZOLVCAM_* environment variables. A value that
// cannot be parsed or lies outside its range falls back to the default and is reported once
// on standard error; nothing here ever stops the host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "simcam/SimTypes.h"

namespace simcam {

inline constexpr int kFpsMin = 1;
inline constexpr int kFpsMax = 120;
inline constexpr int kPTypeMax = 255;
inline constexpr int kReplugAfterMaxS = 3600;

struct SimSettings {
    int nConnected = 1;                    // ZOLVCAM_CONNECTED: 0 or 1
    int nInitResult = 1;                   // ZOLVCAM_INIT_RESULT: 0 or 1
    int nPType = 1;                        // ZOLVCAM_PTYPE: 0..255
    int nFps = 30;                         // ZOLVCAM_FPS: 1..120
    ESceneKind eScene = ESceneKind::Hand;  // ZOLVCAM_SCENE: hand, two-hands, empty
    uint32_t nSeed = 1;                    // ZOLVCAM_SEED: 0..4294967295
    int64_t nUnplugAfter = -1;             // ZOLVCAM_UNPLUG_AFTER: 0..2147483647 frames; -1 never
    int nReplugAfterS = -1;                // ZOLVCAM_REPLUG_AFTER: 0..3600 seconds; -1 never
    bool bFpsGiven = false;                // ZOLVCAM_FPS was set (and valid)
    std::string strPlayback;               // ZOLVCAM_PLAYBACK: a folder to play; empty: none
    double fPlaybackUnit = 1.0;            // ZOLVCAM_PLAYBACK_UNIT: mm per count, (0, 1000]
};

// Whole-string decimal integer within [lo, hi]; false (out untouched) otherwise.
bool ParseSettingInt(const char* text, int64_t lo, int64_t hi, int64_t* out);

// Reads settings through a lookup (null result = unset) and reports bad values through warn.
// Each distinct bad value of a variable is reported once per reader.
// How much of a bad value a warning shows.
inline constexpr size_t kQuotedValueMax = 40;

// value in double quotes, safe to print on a terminal: quotes, backslashes and control
// characters escaped, bytes outside plain ASCII as \xHH, and cut after kQuotedValueMax bytes
// (the full length is then added).
std::string QuoteSettingValue(std::string_view value);

class CSettingsReader {
public:
    using Lookup = std::function<const char*(const char* name)>;
    using Warn = std::function<void(const std::string& line)>;

    CSettingsReader(Lookup lookup, Warn warn);
    // Process environment and standard error.
    CSettingsReader();

    SimSettings ReadAll();
    int ReadConnected();
    int ReadPType();
    // ZOLVCAM_PLAYBACK and ZOLVCAM_PLAYBACK_UNIT.
    std::string ReadPlayback();
    double ReadPlaybackUnit();

private:
    int64_t ReadInt(const char* name, int64_t lo, int64_t hi, int64_t fallback,
                    const char* fallbackText = nullptr);
    ESceneKind ReadScene();
    void WarnOnce(const char* name, const char* value, const std::string& expected,
                  const std::string& fallback);

    Lookup m_lookup;
    Warn m_warn;
    std::mutex m_mx;
    std::map<std::string, std::string> m_warned;  // variable -> last value reported
};

}  // namespace simcam
