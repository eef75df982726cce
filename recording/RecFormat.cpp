/*
 * Turns frame, call and session records into JSON text, and parses that text back while checking
 * types, ranges, list lengths and file names. The writers leave out optional parts, and the
 * readers test for those keys before reading them. Reading goes through CFields, which keeps the
 * first failure and then answers with zero or empty values, so a reader can go on and test Ok()
 * once at the end. A CFields made for a nested object has a failure state of its own and shares
 * only the error text with its parent, so the helpers must hand a nested failure up as a false
 * result.
 */
#include "recording/RecFormat.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "camera/CameraEntries.h"
#include "recording/RecHex.h"
#include "recording/RecJsonFields.h"

namespace rec {

namespace {

using nlohmann::json;

// The 32-bit limits are held as int64_t because CFields compares in 64 bits: a value too large for
// 32 bits is refused before any cast could cut it short.
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();
// Frame numbers and counts of a session.
constexpr int64_t kMaxCount = int64_t{1} << 40;

// Indent -1 keeps the whole record on one line, as a file with one record per line needs; line
// breaks inside strings come out escaped. Without the replace handler, dump throws on a string
// that is not valid UTF-8.
std::string Dump(const json& j) {
    // Names from the system (a library's path) need not be UTF-8; they are kept readable.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A JSON number that is not finite cannot be written: such floats are given as null (the
// record's bytes keep them exactly).
json Float(float f) {
    return std::isfinite(f) ? json(f) : json(nullptr);
}

// The header's bytes carry the pixel format. Width, height and bits are worked out from them and
// written only when HeaderPixels can read the header; BufferFromJson does not read these three
// back, so changing them in the text changes nothing. Two bytes per pixel, for example, give
// "bits" 16.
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

// A missing key is no error: out stays as it was, with bCalled unset in a fresh record. The Has
// test must come first, because the nested CFields dereferences what Get returns for the key.
bool BufferFromJson(CFields& parent, const char* key, BufferAnswer* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(parent, key);
    out->bCalled = true;
    out->nResult = f.Int32("result");
    out->nMode = f.Int32("mode");
    out->nOut = f.Int32("out");
    f.HexBytes("header", out->header.data(), out->header.size());
    // An empty name is valid here and means that no image was kept, so the name is read with
    // String and tested only when there is one.
    const std::string png = f.String("png", 200);
    if (f.Ok() && !png.empty()) {
        if (IsSafeRelativeName(png)) {
            out->png = png;
        } else {
            f.Fail("\"png\" is not a file name inside the recording");
        }
    }
    // An image can only be used with the size and pixel format from the header, so a name beside a
    // header that gives none is refused here and not later, when the image is needed.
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

// An answer without an image is marked by "null" in place of "png"; the size is written in both
// cases.
json SmallToJson(const SmallAnswer& s) {
    if (s.bNull) {
        return json{{"width", s.nWidth}, {"height", s.nHeight}, {"null", true}};
    }
    return json{{"width", s.nWidth}, {"height", s.nHeight}, {"png", s.png}};
}

// Counterpart of SmallToJson. The size limits apply only to an answer that has an image; a null
// answer may carry any 32-bit width and height.
bool SmallFromJson(CFields& parent, const char* key, SmallAnswer* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(parent, key);
    out->bCalled = true;
    out->nWidth = f.Int32("width");
    out->nHeight = f.Int32("height");
    // Has is asked first because Bool fails on a missing key, and SmallToJson writes "null" only
    // when it is true.
    out->bNull = f.Has("null") && f.Bool("null");
    if (f.Ok() && !out->bNull) {
        // Both sides must be from 1 up to their limit, so a width of 0 or of kMaxImageWidth + 1
        // fails before the file name is looked at.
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

// Reads only "result" and "record". The decoded "objects" that PeakToJson adds are ignored, so
// editing them by hand has no effect on the record read. The answer goes into three separate
// targets so that "peak" and "peak2" can share this code.
bool PeakFromJson(CFields& parent, const char* key, bool* called, int* result, PeakBytes* out) {
    if (!parent.Has(key)) {
        return parent.Ok();
    }
    CFields f(parent, key);
    *called = true;
    *result = f.Int32("result");
    f.HexBytes("record", out->data(), out->size());
    return f.Ok();
}

// An empty "values" list is left out, so after reading back, an entry that gave no values and one
// that gave an empty list look the same.
json CallAnswerToJson(const CallAnswer& a) {
    json j = {{"args", a.args}, {"result", a.nResult}};
    if (!a.values.empty()) {
        j["values"] = a.values;
    }
    return j;
}

// Reads from the caller's own CFields, since the answer's fields stand beside others on a call
// line. Arguments may lie between the lowest int32 and the highest uint32, so a 32-bit argument
// fits whether it was written signed or unsigned: -1 and 4294967295 both pass. Results and values
// must fit int32.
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

// The last argument of parse turns exceptions off: bad text gives a discarded value, which becomes
// a plain false here. The message starts with what, to match those of CFields.
bool ParseJson(std::string_view text, json* out, const char* what, std::string* err) {
    *out = json::parse(text.begin(), text.end(), nullptr, false);
    if (out->is_discarded()) {
        *err = std::string(what) + " is not valid JSON";
        return false;
    }
    return true;
}

// The record is reset first, so nothing from an earlier line remains in it. On failure it is left
// partly filled and must not be used.
bool ParseCallLine(const json& j, CallEvent* call, std::string* err) {
    CFields f(j, "the call", err);
    *call = CallEvent{};
    call->name = f.String("call", 64);
    if (f.Ok() && !IsKnownEntry(call->name)) {
        f.Fail("names no entry of the camera library");
    }
    call->fTimeMs = f.Number("t_ms", 0, 1e12);
    CallAnswerFromJson(f, &call->answer);
    return f.Ok();
}

// Returns nothing: a failure stays in f, and ParseFrameLine sees it through f.Ok(). The list is
// required, so a frame without calls still needs an empty one.
void CallNamesFromJson(CFields& f, std::vector<std::string>* calls) {
    const json* list = f.Get("calls");
    if (list == nullptr) {
        return;
    }
    if (!list->is_array() || list->size() > 256) {
        f.Fail("\"calls\" is not a list of entry names");
        return;
    }
    for (const json& c : *list) {
        // The type is tested before the name because get_ref throws when the value is not a
        // string.
        if (!c.is_string() || !IsKnownEntry(c.get_ref<const std::string&>())) {
            f.Fail("\"calls\" holds something other than an entry's name");
            return;
        }
        calls->push_back(c.get<std::string>());
    }
}

// The images' answers of the frame buffers (bBuffers) or of the small images, by the layout.
bool ImageAnswersFromJson(CFields& f, FrameRecord& fr, bool bBuffers) {
    for (const ImageLayout& k : kImageLayouts) {
        // Each layout entry is read in one of the two passes and skipped with ok = true in the
        // other. With bBuffers true, an entry with pBuffer set goes to BufferFromJson, while a
        // small image passes unread; with bBuffers false it is the other way round.
        const bool ok = k.pBuffer != nullptr
                            ? !bBuffers || BufferFromJson(f, k.field, &(fr.*k.pBuffer))
                            : bBuffers || SmallFromJson(f, k.field, &(fr.*k.pSmall));
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool DeviceInfoFromJson(CFields& f, FrameRecord& fr) {
    if (!f.Has("device_info")) {
        return f.Ok();
    }
    CFields d(f, "device_info");
    fr.bDeviceInfo = true;
    fr.nDeviceInfoWhich = d.Int32("which");
    fr.nDeviceInfoResult = d.Int32("result");
    const std::vector<int64_t> v = d.IntArray("values", 2, kI32Min, kI32Max);
    // IntArray bounds the length only from above, so a list of none or one gets this far. The
    // exact count has to be settled before v[0] and v[1] are read.
    if (d.Ok() && v.size() != 2) {
        d.Fail("\"values\" does not hold two numbers");
    }
    if (!d.Ok()) {
        return false;
    }
    fr.deviceInfo = {int32_t(v[0]), int32_t(v[1])};
    return true;
}

// A box of ZOLV_GetObject: four whole numbers of 32 bits.
bool RectFromJson(const json& r, std::array<int32_t, 4>* box) {
    // The length test comes first and ok guards the loop, so a value that is not a list of four is
    // never indexed. On failure the box may be partly filled; ObjectsFromJson then drops it.
    bool ok = r.is_array() && r.size() == 4;
    for (size_t k = 0; ok && k < 4; ++k) {
        ok = r[k].is_number_integer() && r[k].get<int64_t>() >= kI32Min &&
             r[k].get<int64_t>() <= kI32Max;
        if (ok) {
            (*box)[k] = int32_t(r[k].get<int64_t>());
        }
    }
    return ok;
}

bool ObjectsFromJson(CFields& f, FrameRecord& fr) {
    if (!f.Has("objects")) {
        return f.Ok();
    }
    CFields o(f, "objects");
    fr.bObjects = true;
    fr.nObjectsCapacity = o.Int32("capacity");
    fr.nObjectsResult = o.Int32("result");
    const json* rects = o.Get("rects");
    // Get gives null when "rects" is missing and also when "capacity" or "result" has failed;
    // either way the reason is already set.
    if (rects == nullptr) {
        return false;
    }
    if (!rects->is_array() || rects->size() > size_t(kMaxObjectRects)) {
        o.Fail("\"rects\" is not a list of at most " + std::to_string(kMaxObjectRects) + " boxes");
        return false;
    }
    for (const json& r : *rects) {
        std::array<int32_t, 4> box{};
        if (!RectFromJson(r, &box)) {
            o.Fail("\"rects\" holds something other than four whole numbers");
            return false;
        }
        fr.rects.push_back(box);
    }
    return o.Ok();
}

// Required are "frame", "t_ms" and "calls"; the other parts may be missing. The record is reset
// first and is valid only when the result is true.
bool ParseFrameLine(const json& j, FrameRecord* frame, std::string* err) {
    CFields f(j, "the frame", err);
    *frame = FrameRecord{};
    FrameRecord& fr = *frame;
    fr.nFrame = f.Int("frame", 0, kMaxCount);
    fr.fTimeMs = f.Number("t_ms", 0, 1e12);
    if (f.Has("dropped_before")) {
        fr.nDroppedBefore = f.Int("dropped_before", 0, kMaxCount);
    }
    CallNamesFromJson(f, &fr.calls);
    // Each helper's result has to be looked at: a bad nested object makes the helper return false
    // but leaves f.Ok() true, so f alone would let the line pass.
    if (!PeakFromJson(f, "peak", &fr.bPeak, &fr.nPeakResult, &fr.peak) ||
        !PeakFromJson(f, "peak2", &fr.bPeak2, &fr.nPeak2Result, &fr.peak2) ||
        !ImageAnswersFromJson(f, fr, true) || !DeviceInfoFromJson(f, fr) ||
        !ImageAnswersFromJson(f, fr, false)) {
        return false;
    }
    if (f.Has("near")) {
        fr.bNear = true;
        fr.nNear = f.Int32("near");
    }
    return ObjectsFromJson(f, fr) && f.Ok();
}

// The session's calls into out; false when one call's answer is bad (said in err), while a
// list that is no list of calls fails f.
bool SessionCallsFromJson(CFields& f, SessionRecord* out, std::string* err) {
    // Get fails f when "calls" is missing. The true returned next is not a success: ParseSession
    // refuses the session through its final f.Ok().
    const json* calls = f.Get("calls");
    if (calls == nullptr) {
        return true;
    }
    if (!calls->is_object() || calls->size() > 32) {
        f.Fail("\"calls\" is not an object of entries");
        return true;
    }
    for (const auto& [name, value] : calls->items()) {
        if (!IsKnownEntry(name)) {
            f.Fail("\"calls\" names no entry of the camera library");
            return true;
        }
        // This CFields has its own failure state, so a bad answer is reported by returning false.
        // The entry's name in its label puts the failing call into the message.
        CFields c(value, "its call " + name, err);
        if (!CallAnswerFromJson(c, &out->calls[name])) {
            return false;
        }
    }
    return true;
}

// The same for the depth tables.
bool ZdTablesFromJson(CFields& f, SessionRecord* out, std::string* err) {
    const json* tables = f.Get("zd_tables");
    if (tables == nullptr) {
        return true;
    }
    if (!tables->is_object() || tables->size() > 2) {
        f.Fail("\"zd_tables\" is not an object of at most two tables");
        return true;
    }
    for (const auto& [key, value] : tables->items()) {
        if (key != "0" && key != "1") {
            f.Fail("\"zd_tables\" has a table other than \"0\" and \"1\"");
            return true;
        }
        CFields t(value, "its depth table " + key, err);
        // The text keys "0" and "1" become the map's numbers 0 and 1, the reverse of to_string in
        // SessionToJson.
        ZdAnswer& zd = out->zdTables[key == "1" ? 1 : 0];
        zd.nResult = t.Int32("result");
        const std::vector<int64_t> e = t.IntArray("entries", kZdEntries, kI32Min, kI32Max);
        // A shorter list passes IntArray, which checks only the upper bound, so the exact length
        // is tested before the entries are taken over.
        if (t.Ok() && e.size() != size_t(kZdEntries)) {
            t.Fail("does not hold " + std::to_string(kZdEntries) + " entries");
        }
        if (!t.Ok()) {
            return false;
        }
        zd.entries.assign(e.begin(), e.end());
    }
    return true;
}

}  // namespace

// A part is written only when its flag says it was called, and the missing key tells the reader
// the opposite. The order of assignments does not show in the text, as nlohmann's json sorts its
// keys.
std::string FrameToJsonLine(const FrameRecord& fr) {
    json j;
    j["frame"] = fr.nFrame;
    // Times are kept to a thousandth of a millisecond to keep lines short: 12.34567 becomes
    // 12345.67, is rounded to 12346 and written as 12.346.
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
    for (const ImageLayout& k : kImageLayouts) {
        // In a layout entry one of the two member pointers may be null, so each is tested before
        // it is applied to the record.
        if (k.pBuffer != nullptr && (fr.*k.pBuffer).bCalled) {
            j[k.field] = BufferToJson(fr.*k.pBuffer);
        } else if (k.pSmall != nullptr && (fr.*k.pSmall).bCalled) {
            j[k.field] = SmallToJson(fr.*k.pSmall);
        }
    }
    if (fr.bDeviceInfo) {
        j["device_info"] = {{"which", fr.nDeviceInfoWhich},
                            {"result", fr.nDeviceInfoResult},
                            {"values", fr.deviceInfo}};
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

// The answer's fields lie at the top level of the line. The "call" key is what ParseLine tells a
// call line by, so it must be there and no frame line may have it.
std::string CallToJsonLine(const CallEvent& call) {
    json j = CallAnswerToJson(call.answer);
    j["call"] = call.name;
    j["t_ms"] = std::round(call.fTimeMs * 1000.0) / 1000.0;
    return Dump(j) + "\n";
}

// Sets kind only once the text has parsed as JSON, and fills only the record of that kind, leaving
// the other untouched. The length is checked before parsing, which bounds the work and memory a
// line can cost.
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
    // A frame has "calls", which is a different key from "call". JSON that is not an object falls
    // through to ParseFrameLine, whose CFields refuses it.
    if (j.is_object() && j.contains("call")) {
        *kind = ELineKind::Call;
        return ParseCallLine(j, call, err);
    }
    *kind = ELineKind::Frame;
    return ParseFrameLine(j, frame, err);
}

// Unlike the lines of frames, this text is indented and spans several lines. "calls" and
// "zd_tables" start as empty objects, because ParseSession requires both even when there is
// nothing in them.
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
    // The format name comes before the other fields, so foreign JSON is refused as such and not
    // for some missing field. Text that is not an object skips this, reads only defaults below and
    // fails at the final f.Ok().
    if (f.Ok() && f.String("format", 64) != kFormatName) {
        f.Fail("is not a " + std::string(kFormatName));
        return false;
    }
    out->nVersion = int(f.Int("version", 1, kI32Max));
    // Checked before the remaining fields, since a newer version may have changed them and would
    // otherwise fail with a misleading reason. Versions from 1 to kFormatVersion go on.
    if (f.Ok() && out->nVersion > kFormatVersion) {
        *err = "it has format version " + std::to_string(out->nVersion) +
               ", newer than this program reads (" + std::to_string(kFormatVersion) + ")";
        return false;
    }
    out->recorderVersion = f.String("recorder_version", 64);
    out->makerLibrary = f.String("maker_library", 4096);
    out->started = f.String("started", 64);
    if (!SessionCallsFromJson(f, out, err) || !ZdTablesFromJson(f, out, err)) {
        return false;
    }
    out->nFrames = f.Int("frames", 0, kMaxCount);
    out->nDropped = f.Int("dropped", 0, kMaxCount);
    out->bComplete = f.Bool("complete");
    if (f.Has("stopped")) {
        out->stopped = f.String("stopped", 1024);
    }
    return f.Ok();
}

}  // namespace rec
