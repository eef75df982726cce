/*
 * Turns ZOLVCAM_* text into a filled SimSettings, replacing what cannot be used with a default.
 * Each reader asks m_lookup for a variable: null means unset and quietly gives the default, while
 * bad text goes through WarnOnce, which quotes it and hands one line to m_warn. ReadAll runs the
 * readers in turn, and some can also be called alone. The shared state is the map of values
 * already reported, guarded by m_mx.
 */
#include "simcam/SimSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simcam/SimSystem.h"

namespace simcam {

bool ParseSettingInt(const char* text, int64_t lo, int64_t hi, int64_t* out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // strtoll accepts leading blanks and a sign; only digits with an optional minus are ours.
    const char* p = text;
    if (*p == '-') {
        ++p;
    }
    // Turns away "+5", " 5" and a lone "-". The parse below starts again from text, so the minus
    // still counts.
    if (*p < '0' || *p > '9') {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // *end catches trailing text: "12x" stops at the x. out is written only after every check has
    // passed.
    if (errno != 0 || end == nullptr || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

std::string QuoteSettingValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The cut counts bytes before escaping, so 40 control bytes still print as 160 characters.
    const std::string_view shown = value.substr(0, kQuotedValueMax);
    std::string out = "\"";
    for (const char ch : shown) {
        // Where char is signed, a byte from 0x80 on would be negative and index kHex out of bounds
        // below. Byte 0x1B gives digits 1 and b, shown as \x1b.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Control characters and anything outside plain ASCII (a terminal may take a
                // byte from 0x80 on as the start of a control sequence) are shown as codes.
                if (c < 0x20 || c >= 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    if (value.size() > shown.size()) {
        out += "... (" + std::to_string(value.size()) + " bytes)";
    }
    return out;
}

CSettingsReader::CSettingsReader(Lookup lookup, Warn warn)
    : m_lookup(std::move(lookup)), m_warn(std::move(warn)) {}

CSettingsReader::CSettingsReader()
    : CSettingsReader([](const char* name) { return EnvironmentValue(name); },
                      [](const std::string& line) {
                          std::fprintf(stderr, "%s\n", line.c_str());
                          std::fflush(stderr);
                      }) {}

// Keeps just the last reported value per variable: the same bad value read again stays silent, a
// different one is reported. m_warn runs with m_mx held, so it must not call back into a read that
// warns on this reader.
void CSettingsReader::WarnOnce(const char* name, const char* value, const std::string& expected,
                               const std::string& fallback) {
    std::lock_guard<std::mutex> lock(m_mx);
    auto it = m_warned.find(name);
    if (it != m_warned.end() && it->second == value) {
        return;
    }
    m_warned[name] = value;
    m_warn(std::string(kLibraryName) + ": " + name + "=" + QuoteSettingValue(value) + " is not " +
           expected + "; using " + fallback);
}

// The fallback is not held to lo..hi: ZOLVCAM_UNPLUG_AFTER yields -1 when unset, yet a given "-1"
// is reported as bad. fallbackText then names the default in words, as "never". A variable set to
// nothing counts as bad, not as unset.
int64_t CSettingsReader::ReadInt(const char* name, int64_t lo, int64_t hi, int64_t fallback,
                                 const char* fallbackText) {
    const char* text = m_lookup(name);
    if (text == nullptr) {
        return fallback;
    }
    int64_t v = 0;
    if (ParseSettingInt(text, lo, hi, &v)) {
        return v;
    }
    WarnOnce(name, text, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
             fallbackText != nullptr ? std::string(fallbackText) : std::to_string(fallback));
    return fallback;
}

ESceneKind CSettingsReader::ReadScene() {
    const char* text = m_lookup("ZOLVCAM_SCENE");
    if (text == nullptr) {
        return ESceneKind::Hand;
    }
    if (std::strcmp(text, "hand") == 0) {
        return ESceneKind::Hand;
    }
    if (std::strcmp(text, "two-hands") == 0) {
        return ESceneKind::TwoHands;
    }
    if (std::strcmp(text, "empty") == 0) {
        return ESceneKind::Empty;
    }
    WarnOnce("ZOLVCAM_SCENE", text, "one of hand, two-hands, empty", "hand");
    return ESceneKind::Hand;
}

int CSettingsReader::ReadConnected() {
    return static_cast<int>(ReadInt("ZOLVCAM_CONNECTED", 0, 1, 1));
}

int CSettingsReader::ReadPType() {
    return static_cast<int>(ReadInt("ZOLVCAM_PTYPE", 0, kPTypeMax, 1));
}

// Unset and set to nothing look the same to the caller, and neither is reported.
std::string CSettingsReader::ReadPlayback() {
    const char* text = m_lookup("ZOLVCAM_PLAYBACK");
    return text != nullptr ? std::string(text) : std::string();
}

double CSettingsReader::ReadPlaybackUnit() {
    const char* text = m_lookup("ZOLVCAM_PLAYBACK_UNIT");
    if (text == nullptr) {
        return 1.0;
    }
    // A decimal number of millimetres per count: 0.125, 1, 10; a point whatever the locale.
    const char* end = text + std::strlen(text);
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(text, end, v, std::chars_format::fixed);
    // The first character must be a digit, which rules out "-1", ".5", "inf" and "nan". With the
    // fixed format "1e3" stops at the e, so ptr != end rejects it.
    const bool plain = text[0] >= '0' && text[0] <= '9';
    if (!plain || ec != std::errc() || ptr != end || !(v > 0.0 && v <= 1000.0)) {
        WarnOnce("ZOLVCAM_PLAYBACK_UNIT", text, "a number of millimetres above 0 and up to 1000",
                 "1");
        return 1.0;
    }
    return v;
}

SimSettings CSettingsReader::ReadAll() {
    SimSettings s;
    s.nConnected = ReadConnected();
    s.nInitResult = static_cast<int>(ReadInt("ZOLVCAM_INIT_RESULT", 0, 1, 1));
    s.nPType = ReadPType();
    s.nFps = static_cast<int>(ReadInt("ZOLVCAM_FPS", kFpsMin, kFpsMax, 30));
    s.eScene = ReadScene();
    s.nSeed = static_cast<uint32_t>(ReadInt("ZOLVCAM_SEED", 0, 4294967295LL, 1));
    s.nUnplugAfter = ReadInt("ZOLVCAM_UNPLUG_AFTER", 0, 2147483647LL, -1, "never");
    s.nReplugAfterS =
        static_cast<int>(ReadInt("ZOLVCAM_REPLUG_AFTER", 0, kReplugAfterMaxS, -1, "never"));
    int64_t fps = 0;
    // nFps is 30 both when the variable is unset and when it says 30, so the text is parsed again
    // just to learn whether a valid rate was given. ReadInt has already reported a bad one, and a
    // null lookup gives false.
    s.bFpsGiven = ParseSettingInt(m_lookup("ZOLVCAM_FPS"), kFpsMin, kFpsMax, &fps);
    s.strPlayback = ReadPlayback();
    s.fPlaybackUnit = ReadPlaybackUnit();
    return s;
}

}  // namespace simcam
