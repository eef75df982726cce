#include "recording/RecFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "camera/CameraEntries.h"

namespace rec {

namespace {

using nlohmann::json;

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 15];
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string Dump(const json& j) {
    // Names from the system (a library's path) need not be UTF-8; they are kept readable.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

int32_t ReadI32(const uint8_t* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF32(const uint8_t* p) {
    float v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// A JSON number that is not finite cannot be written: such floats are given as null (the
// record's bytes keep them exactly).
json Float(float f) {
    return std::isfinite(f) ? json(f) : json(nullptr);
}

// Reads the fields of one JSON object, remembering the first thing that is wrong.
class CFields {
public:
    CFields(const json& obj, std::string where, std::string* err)
        : m_obj(obj), m_where(std::move(where)), m_err(err) {
        if (!obj.is_object()) {
            Fail("is not an object");
        }
    }
    bool Ok() const { return m_bOk; }
    bool Has(const char* key) const { return m_bOk && m_obj.contains(key); }

    void Fail(const std::string& what) {
        if (m_bOk) {
            *m_err = m_where + " " + what;
            m_bOk = false;
        }
    }

    const json* Get(const char* key) {
        if (!m_bOk) {
            return nullptr;
        }
        const auto it = m_obj.find(key);
        if (it == m_obj.end()) {
            Fail(std::string("has no \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    int64_t Int(const char* key, int64_t lo, int64_t hi) {
        const json* v = Get(key);
        if (v == nullptr) {
            return 0;
        }
        if (!v->is_number_integer()) {
            Fail(std::string("\"") + key + "\" is not a whole number");
            return 0;
        }
        int64_t n = 0;
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            n = u > uint64_t(std::numeric_limits<int64_t>::max())
                    ? std::numeric_limits<int64_t>::max()
                    : int64_t(u);
        } else {
            n = v->get<int64_t>();
        }
        if (n < lo || n > hi) {
            Fail(std::string("\"") + key + "\" is " + std::to_string(n) + ", outside " +
                 std::to_string(lo) + ".." + std::to_string(hi));
            return 0;
        }
        return n;
    }

    int Int32(const char* key) {
        return int(
            Int(key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }

    double Number(const char* key, double lo, double hi) {
        const json* v = Get(key);
        if (v == nullptr) {
            return 0;
        }
        if (!v->is_number()) {
            Fail(std::string("\"") + key + "\" is not a number");
            return 0;
        }
        const double d = v->get<double>();
        if (!(d >= lo && d <= hi)) {
            Fail(std::string("\"") + key + "\" is out of range");
            return 0;
        }
        return d;
    }

    bool Bool(const char* key) {
        const json* v = Get(key);
        if (v == nullptr) {
            return false;
        }
        if (!v->is_boolean()) {
            Fail(std::string("\"") + key + "\" is not true or false");
            return false;
        }
        return v->get<bool>();
    }

    std::string String(const char* key, size_t maxLen) {
        const json* v = Get(key);
        if (v == nullptr) {
            return {};
        }
        if (!v->is_string()) {
            Fail(std::string("\"") + key + "\" is not a string");
            return {};
        }
        const std::string& s = v->get_ref<const std::string&>();
        if (s.size() > maxLen) {
            Fail(std::string("\"") + key + "\" is too long");
            return {};
        }
        return s;
    }

    // A file of the recording; empty string allowed when bOptional.
    std::string FileName(const char* key) {
        std::string s = String(key, 200);
        if (m_bOk && !IsSafeRelativeName(s)) {
            Fail(std::string("\"") + key + "\" is not a file name inside the recording");
            return {};
        }
        return s;
    }

    void HexBytes(const char* key, uint8_t* out, size_t n) {
        const std::string s = String(key, n * 2);
        if (!m_bOk) {
            return;
        }
        if (s.size() != n * 2) {
            Fail(std::string("\"") + key + "\" does not hold " + std::to_string(n) + " bytes");
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            const int hi = HexValue(s[2 * i]);
            const int lo = HexValue(s[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                Fail(std::string("\"") + key + "\" is not lower-case hexadecimal");
                return;
            }
            out[i] = uint8_t(hi * 16 + lo);
        }
    }

    std::vector<int64_t> IntArray(const char* key, size_t maxCount, int64_t lo, int64_t hi) {
        std::vector<int64_t> out;
        const json* v = Get(key);
        if (v == nullptr) {
            return out;
        }
        if (!v->is_array() || v->size() > maxCount) {
            Fail(std::string("\"") + key + "\" is not a list of at most " +
                 std::to_string(maxCount) + " numbers");
            return out;
        }
        for (const json& e : *v) {
            if (!e.is_number_integer()) {
                Fail(std::string("\"") + key + "\" holds something other than whole numbers");
                return {};
            }
            const int64_t n =
                e.is_number_unsigned()
                    ? (e.get<uint64_t>() > uint64_t(hi) ? hi + 1 : int64_t(e.get<uint64_t>()))
                    : e.get<int64_t>();
            if (n < lo || n > hi) {
                Fail(std::string("\"") + key + "\" holds a number out of range");
                return {};
            }
            out.push_back(n);
        }
        return out;
    }

    const json& Object() const { return m_obj; }
    const std::string& Where() const { return m_where; }
    std::string* Err() const { return m_err; }

private:
    const json& m_obj;
    std::string m_where;
    std::string* m_err;
    bool m_bOk = true;
};

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

json BufferToJson(const BufferAnswer& b) {
    json j = {{"result", b.nResult}, {"header", Hex(b.header.data(), b.header.size())}};
    j["mode"] = b.nMode;
    j["out"] = b.nOut;
    int w = 0;
    int h = 0;
    EPixelFormat f{};
    if (HeaderPixels(b.header, &w, &h, &f)) {
        j["width"] = w;
        j["height"] = h;
        j["bits"] = BytesPerPixel(f) * 8;
    }
    j["png"] = b.png;
    return j;
}

bool BufferFromJson(CFields& parent, const char* key, BufferAnswer* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(*parent.Get(key), parent.Where() + " \"" + key + "\"", parent.Err());
    out->bCalled = true;
    out->nResult = f.Int32("result");
    out->nMode = f.Int32("mode");
    out->nOut = f.Int32("out");
    f.HexBytes("header", out->header.data(), out->header.size());
    const std::string png = f.String("png", 200);
    if (f.Ok() && !png.empty()) {
        if (IsSafeRelativeName(png)) {
            out->png = png;
        } else {
            f.Fail("\"png\" is not a file name inside the recording");
        }
    }
    if (f.Ok() && !out->png.empty()) {
        int w = 0;
        int h = 0;
        EPixelFormat fmt{};
        if (!HeaderPixels(out->header, &w, &h, &fmt)) {
            f.Fail("names an image but its header describes none");
        }
    }
    return f.Ok();
}

json SmallToJson(const SmallAnswer& s) {
    if (s.bNull) {
        return json{{"width", s.nWidth}, {"height", s.nHeight}, {"null", true}};
    }
    return json{{"width", s.nWidth}, {"height", s.nHeight}, {"png", s.png}};
}

bool SmallFromJson(CFields& parent, const char* key, SmallAnswer* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(*parent.Get(key), parent.Where() + " \"" + key + "\"", parent.Err());
    out->bCalled = true;
    out->nWidth = f.Int32("width");
    out->nHeight = f.Int32("height");
    out->bNull = f.Has("null") && f.Bool("null");
    if (f.Ok() && !out->bNull) {
        if (out->nWidth <= 0 || out->nHeight <= 0 || out->nWidth > kMaxImageWidth ||
            out->nHeight > kMaxImageHeight) {
            f.Fail("has an image of " + std::to_string(out->nWidth) + " x " +
                   std::to_string(out->nHeight) + " pixels, beyond " +
                   std::to_string(kMaxImageWidth) + " x " + std::to_string(kMaxImageHeight));
        } else {
            out->png = f.FileName("png");
        }
    }
    return f.Ok();
}

json PeakToJson(int result, const PeakBytes& bytes) {
    const PeakFields p = DecodePeak(bytes);
    json j = {{"result", result}, {"record", Hex(bytes.data(), bytes.size())}};
    // The named fields, for people and tools; the record's bytes are what is replayed.
    json objects = json::array();
    for (int i = 0; i < 2; ++i) {
        objects.push_back(
            {{"valid", p.valid[i]},
             {"peak", {Float(p.peak[i][0]), Float(p.peak[i][1]), Float(p.peak[i][2])}},
             {"center", {Float(p.center[i][0]), Float(p.center[i][1]), Float(p.center[i][2])}},
             {"box", p.box[i]},
             {"area", p.area[i]}});
    }
    j["objects"] = objects;
    return j;
}

bool PeakFromJson(CFields& parent, const char* key, bool* called, int* result, PeakBytes* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(*parent.Get(key), parent.Where() + " \"" + key + "\"", parent.Err());
    *called = true;
    *result = f.Int32("result");
    f.HexBytes("record", out->data(), out->size());
    return f.Ok();
}

json CallAnswerToJson(const CallAnswer& a) {
    json j = {{"args", a.args}, {"result", a.nResult}};
    if (!a.values.empty()) {
        j["values"] = a.values;
    }
    return j;
}

bool CallAnswerFromJson(CFields& f, CallAnswer* out) {
    out->args = f.IntArray("args", 16, kI32Min, int64_t{std::numeric_limits<uint32_t>::max()});
    out->nResult = f.Int("result", kI32Min, kI32Max);
    if (f.Has("values")) {
        out->values = f.IntArray("values", 16, kI32Min, kI32Max);
    }
    return f.Ok();
}

bool IsKnownEntry(const std::string& name) {
    return IsCameraEntryName(name);
}

bool ParseJson(std::string_view text, json* out, const char* what, std::string* err) {
    *out = json::parse(text.begin(), text.end(), nullptr, false);
    if (out->is_discarded()) {
        *err = std::string(what) + " is not valid JSON";
        return false;
    }
    return true;
}

}  // namespace

bool HeaderPixels(const Bytes40& header, int* width, int* height, EPixelFormat* format) {
    const int32_t w = ReadI32(header.data() + 4);
    const int32_t h = ReadI32(header.data() + 8);
    uint16_t bits = 0;
    std::memcpy(&bits, header.data() + 14, 2);
    switch (bits) {
        case 8:
            *format = EPixelFormat::Gray8;
            break;
        case 16:
            *format = EPixelFormat::Gray16;
            break;
        case 24:
            *format = EPixelFormat::Rgb8;
            break;
        case 32:
            *format = EPixelFormat::Rgba8;
            break;
        default:
            return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageWidth * 3 || h > kMaxImageHeight * 3) {
        return false;
    }
    if (size_t(w) * size_t(h) * size_t(BytesPerPixel(*format)) > kMaxImageBytes) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

PeakFields DecodePeak(const PeakBytes& bytes) {
    PeakFields p;
    const uint8_t* b = bytes.data();
    for (size_t i = 0; i < 2; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            p.box[i][k] = ReadI32(b + 4 + 16 * i + 4 * k);
            p.area[i][k] = ReadI32(b + 148 + 16 * i + 4 * k);
        }
        for (size_t k = 0; k < 3; ++k) {
            p.peak[i][k] = ReadF32(b + 36 + 12 * i + 4 * k);
            p.center[i][k] = ReadF32(b + 84 + 12 * i + 4 * k);
        }
        p.valid[i] = ReadI32(b + 140 + 4 * i);
    }
    return p;
}

std::string FrameFileName(const char* folder, int64_t frame) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%06lld.png", folder, static_cast<long long>(frame));
    return name;
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/';
        if (!plain) {
            return false;
        }
    }
    return name.find("..") == std::string_view::npos && name.find("//") == std::string_view::npos;
}

std::string FrameToJsonLine(const FrameRecord& fr) {
    json j;
    j["frame"] = fr.nFrame;
    j["t_ms"] = std::round(fr.fTimeMs * 1000.0) / 1000.0;
    if (fr.nDroppedBefore != 0) {
        j["dropped_before"] = fr.nDroppedBefore;
    }
    j["calls"] = fr.calls;
    if (fr.bPeak) {
        j["peak"] = PeakToJson(fr.nPeakResult, fr.peak);
    }
    if (fr.bPeak2) {
        j["peak2"] = PeakToJson(fr.nPeak2Result, fr.peak2);
    }
    if (fr.image.bCalled) {
        j["image"] = BufferToJson(fr.image);
    }
    if (fr.grey.bCalled) {
        j["grey"] = BufferToJson(fr.grey);
    }
    if (fr.colour.bCalled) {
        j["colour"] = BufferToJson(fr.colour);
    }
    if (fr.bDeviceInfo) {
        j["device_info"] = {{"which", fr.nDeviceInfoWhich},
                            {"result", fr.nDeviceInfoResult},
                            {"values", fr.deviceInfo}};
    }
    if (fr.small.bCalled) {
        j["small"] = SmallToJson(fr.small);
    }
    if (fr.small8.bCalled) {
        j["small8"] = SmallToJson(fr.small8);
    }
    if (fr.bNear) {
        j["near"] = fr.nNear;
    }
    if (fr.bObjects) {
        j["objects"] = {
            {"capacity", fr.nObjectsCapacity}, {"result", fr.nObjectsResult}, {"rects", fr.rects}};
    }
    return Dump(j) + "\n";
}

std::string CallToJsonLine(const CallEvent& call) {
    json j = CallAnswerToJson(call.answer);
    j["call"] = call.name;
    j["t_ms"] = std::round(call.fTimeMs * 1000.0) / 1000.0;
    return Dump(j) + "\n";
}

bool ParseLine(std::string_view line, ELineKind* kind, FrameRecord* frame, CallEvent* call,
               std::string* err) {
    if (line.size() > kMaxLineBytes) {
        *err = "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
        return false;
    }
    json j;
    if (!ParseJson(line, &j, "the line", err)) {
        return false;
    }
    if (j.is_object() && j.contains("call")) {
        CFields f(j, "the call", err);
        *kind = ELineKind::Call;
        *call = CallEvent{};
        call->name = f.String("call", 64);
        if (f.Ok() && !IsKnownEntry(call->name)) {
            f.Fail("names no entry of the camera library");
        }
        call->fTimeMs = f.Number("t_ms", 0, 1e12);
        CallAnswerFromJson(f, &call->answer);
        return f.Ok();
    }
    CFields f(j, "the frame", err);
    *kind = ELineKind::Frame;
    *frame = FrameRecord{};
    FrameRecord& fr = *frame;
    fr.nFrame = f.Int("frame", 0, int64_t{1} << 40);
    fr.fTimeMs = f.Number("t_ms", 0, 1e12);
    if (f.Has("dropped_before")) {
        fr.nDroppedBefore = f.Int("dropped_before", 0, int64_t{1} << 40);
    }
    if (const json* calls = f.Get("calls")) {
        if (!calls->is_array() || calls->size() > 256) {
            f.Fail("\"calls\" is not a list of entry names");
        } else {
            for (const json& c : *calls) {
                if (!c.is_string() || !IsKnownEntry(c.get_ref<const std::string&>())) {
                    f.Fail("\"calls\" holds something other than an entry's name");
                    break;
                }
                fr.calls.push_back(c.get<std::string>());
            }
        }
    }
    if (!PeakFromJson(f, "peak", &fr.bPeak, &fr.nPeakResult, &fr.peak)) {
        return false;
    }
    if (!PeakFromJson(f, "peak2", &fr.bPeak2, &fr.nPeak2Result, &fr.peak2)) {
        return false;
    }
    if (!BufferFromJson(f, "image", &fr.image)) {
        return false;
    }
    if (!BufferFromJson(f, "grey", &fr.grey)) {
        return false;
    }
    if (!BufferFromJson(f, "colour", &fr.colour)) {
        return false;
    }
    if (f.Has("device_info")) {
        CFields d(*f.Get("device_info"), "the frame \"device_info\"", err);
        fr.bDeviceInfo = true;
        fr.nDeviceInfoWhich = d.Int32("which");
        fr.nDeviceInfoResult = d.Int32("result");
        const std::vector<int64_t> v = d.IntArray("values", 2, kI32Min, kI32Max);
        if (d.Ok() && v.size() != 2) {
            d.Fail("\"values\" does not hold two numbers");
        }
        if (!d.Ok()) {
            return false;
        }
        fr.deviceInfo = {int32_t(v[0]), int32_t(v[1])};
    }
    if (!SmallFromJson(f, "small", &fr.small)) {
        return false;
    }
    if (!SmallFromJson(f, "small8", &fr.small8)) {
        return false;
    }
    if (f.Has("near")) {
        fr.bNear = true;
        fr.nNear = f.Int32("near");
    }
    if (f.Has("objects")) {
        CFields o(*f.Get("objects"), "the frame \"objects\"", err);
        fr.bObjects = true;
        fr.nObjectsCapacity = o.Int32("capacity");
        fr.nObjectsResult = o.Int32("result");
        if (const json* rects = o.Get("rects")) {
            if (!rects->is_array() || rects->size() > size_t(kMaxObjectRects)) {
                o.Fail("\"rects\" is not a list of at most " + std::to_string(kMaxObjectRects) +
                       " boxes");
            } else {
                for (const json& r : *rects) {
                    std::array<int32_t, 4> box{};
                    bool ok = r.is_array() && r.size() == 4;
                    for (size_t k = 0; ok && k < 4; ++k) {
                        ok = r[k].is_number_integer() && r[k].get<int64_t>() >= kI32Min &&
                             r[k].get<int64_t>() <= kI32Max;
                        if (ok) {
                            box[k] = int32_t(r[k].get<int64_t>());
                        }
                    }
                    if (!ok) {
                        o.Fail("\"rects\" holds something other than four whole numbers");
                        break;
                    }
                    fr.rects.push_back(box);
                }
            }
        }
        if (!o.Ok()) {
            return false;
        }
    }
    return f.Ok();
}

std::string SessionToJson(const SessionRecord& s) {
    json j;
    j["format"] = kFormatName;
    j["version"] = s.nVersion;
    j["recorder_version"] = s.recorderVersion;
    j["maker_library"] = s.makerLibrary;
    j["started"] = s.started;
    json calls = json::object();
    for (const auto& [name, answer] : s.calls) {
        calls[name] = CallAnswerToJson(answer);
    }
    j["calls"] = calls;
    json tables = json::object();
    for (const auto& [qvga, table] : s.zdTables) {
        tables[std::to_string(qvga)] = {{"result", table.nResult}, {"entries", table.entries}};
    }
    j["zd_tables"] = tables;
    j["frames"] = s.nFrames;
    j["dropped"] = s.nDropped;
    j["complete"] = s.bComplete;
    if (!s.stopped.empty()) {
        j["stopped"] = s.stopped;
    }
    return j.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool ParseSession(std::string_view text, SessionRecord* out, std::string* err) {
    if (text.size() > kMaxSessionBytes) {
        *err = "it is larger than " + std::to_string(kMaxSessionBytes) + " bytes";
        return false;
    }
    json j;
    if (!ParseJson(text, &j, "it", err)) {
        return false;
    }
    CFields f(j, "it", err);
    *out = SessionRecord{};
    if (f.Ok() && f.String("format", 64) != kFormatName) {
        f.Fail("is not a " + std::string(kFormatName));
        return false;
    }
    out->nVersion = int(f.Int("version", 1, kI32Max));
    if (f.Ok() && out->nVersion > kFormatVersion) {
        *err = "it has format version " + std::to_string(out->nVersion) +
               ", newer than this program reads (" + std::to_string(kFormatVersion) + ")";
        return false;
    }
    out->recorderVersion = f.String("recorder_version", 64);
    out->makerLibrary = f.String("maker_library", 4096);
    out->started = f.String("started", 64);
    if (const json* calls = f.Get("calls")) {
        if (!calls->is_object() || calls->size() > 32) {
            f.Fail("\"calls\" is not an object of entries");
        } else {
            for (const auto& [name, value] : calls->items()) {
                if (!IsKnownEntry(name)) {
                    f.Fail("\"calls\" names no entry of the camera library");
                    break;
                }
                CFields c(value, "its call " + name, err);
                if (!CallAnswerFromJson(c, &out->calls[name])) {
                    return false;
                }
            }
        }
    }
    if (const json* tables = f.Get("zd_tables")) {
        if (!tables->is_object() || tables->size() > 2) {
            f.Fail("\"zd_tables\" is not an object of at most two tables");
        } else {
            for (const auto& [key, value] : tables->items()) {
                if (key != "0" && key != "1") {
                    f.Fail("\"zd_tables\" has a table other than \"0\" and \"1\"");
                    break;
                }
                CFields t(value, "its depth table " + key, err);
                ZdAnswer& zd = out->zdTables[key == "1" ? 1 : 0];
                zd.nResult = t.Int32("result");
                const std::vector<int64_t> e = t.IntArray("entries", kZdEntries, kI32Min, kI32Max);
                if (t.Ok() && e.size() != size_t(kZdEntries)) {
                    t.Fail("does not hold " + std::to_string(kZdEntries) + " entries");
                }
                if (!t.Ok()) {
                    return false;
                }
                zd.entries.assign(e.begin(), e.end());
            }
        }
    }
    out->nFrames = f.Int("frames", 0, int64_t{1} << 40);
    out->nDropped = f.Int("dropped", 0, int64_t{1} << 40);
    out->bComplete = f.Bool("complete");
    if (f.Has("stopped")) {
        out->stopped = f.String("stopped", 1024);
    }
    return f.Ok();
}

}  // namespace rec
