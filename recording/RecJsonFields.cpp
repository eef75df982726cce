/*
 * Reads typed, range-checked fields from a JSON object and reports trouble in words. Every getter
 * goes through Get, which returns null once a failure is recorded, so later reads do nothing and
 * the first reason stands. Callers may therefore read many fields in a row, but must test Ok()
 * before relying on a value, since 0, false or an empty result can also mean failure.
 */
#include "recording/RecJsonFields.h"

#include <limits>
#include <utility>

#include "recording/RecHex.h"
#include "recording/RecNaming.h"

namespace rec {

namespace {

std::string Quoted(const char* key) {
    return std::string("\"") + key + "\"";
}

}  // namespace

// A value that is not an object fails at once, which also keeps Get from calling find on it.
CFields::CFields(const json& obj, std::string where, std::string* err)
    : m_obj(obj), m_where(std::move(where)), m_err(err) {
    if (!obj.is_object()) {
        Fail("is not an object");
    }
}

// Needs a parent that has not failed and that holds the key, because the result of Get is
// dereferenced. The label grows with the depth: "the frame" and "peak" give: the frame "peak".
CFields::CFields(CFields& parent, const char* key)
    : CFields(*parent.Get(key), parent.Where() + " " + Quoted(key), parent.Err()) {}

// Only the first failure writes the message; later ones are mostly its consequences and would hide
// the cause.
void CFields::Fail(const std::string& what) {
    if (m_bOk) {
        *m_err = m_where + " " + what;
        m_bOk = false;
    }
}

const CFields::json* CFields::Get(const char* key) {
    if (!m_bOk) {
        return nullptr;
    }
    const auto it = m_obj.find(key);
    if (it == m_obj.end()) {
        Fail(std::string("has no ") + Quoted(key));
        return nullptr;
    }
    return &*it;
}

int64_t CFields::Int(const char* key, int64_t lo, int64_t hi) {
    const json* v = Get(key);
    if (v == nullptr) {
        return 0;
    }
    if (!v->is_number_integer()) {
        Fail(Quoted(key) + " is not a whole number");
        return 0;
    }
    int64_t n = 0;
    // The parser stores non-negative whole numbers as unsigned. One above the int64 maximum is
    // held at that maximum, as a plain cast would turn it negative and could bring it back into
    // range.
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        n = u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                              : int64_t(u);
    } else {
        n = v->get<int64_t>();
    }
    if (n < lo || n > hi) {
        Fail(Quoted(key) + " is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." +
             std::to_string(hi));
        return 0;
    }
    return n;
}

int CFields::Int32(const char* key) {
    return int(Int(key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double CFields::Number(const char* key, double lo, double hi) {
    const json* v = Get(key);
    if (v == nullptr) {
        return 0;
    }
    if (!v->is_number()) {
        Fail(Quoted(key) + " is not a number");
        return 0;
    }
    const double d = v->get<double>();
    // Written as a negated "inside" test so that a NaN, for which every comparison is false, would
    // be refused too.
    if (!(d >= lo && d <= hi)) {
        Fail(Quoted(key) + " is out of range");
        return 0;
    }
    return d;
}

bool CFields::Bool(const char* key) {
    const json* v = Get(key);
    if (v == nullptr) {
        return false;
    }
    if (!v->is_boolean()) {
        Fail(Quoted(key) + " is not true or false");
        return false;
    }
    return v->get<bool>();
}

std::string CFields::String(const char* key, size_t maxLen) {
    const json* v = Get(key);
    if (v == nullptr) {
        return {};
    }
    if (!v->is_string()) {
        Fail(Quoted(key) + " is not a string");
        return {};
    }
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() > maxLen) {
        Fail(Quoted(key) + " is too long");
        return {};
    }
    return s;
}

// An empty string is put to IsSafeRelativeName like any other, unlike in BufferFromJson, where it
// means no image.
std::string CFields::FileName(const char* key) {
    std::string s = String(key, 200);
    if (m_bOk && !IsSafeRelativeName(s)) {
        Fail(Quoted(key) + " is not a file name inside the recording");
        return {};
    }
    return s;
}

// String already refuses text over 2n digits, so the length test here catches short text. On
// failure out may be partly written.
void CFields::HexBytes(const char* key, uint8_t* out, size_t n) {
    const std::string s = String(key, n * 2);
    if (!m_bOk) {
        return;
    }
    if (s.size() != n * 2) {
        Fail(Quoted(key) + " does not hold " + std::to_string(n) + " bytes");
    } else if (!FromHex(s, out, n)) {
        Fail(Quoted(key) + " is not lower-case hexadecimal");
    }
}

std::vector<int64_t> CFields::IntArray(const char* key, size_t maxCount, int64_t lo, int64_t hi) {
    std::vector<int64_t> out;
    const json* v = Get(key);
    if (v == nullptr) {
        return out;
    }
    if (!v->is_array() || v->size() > maxCount) {
        Fail(Quoted(key) + " is not a list of at most " + std::to_string(maxCount) + " numbers");
        return out;
    }
    for (const json& e : *v) {
        if (!e.is_number_integer()) {
            Fail(Quoted(key) + " holds something other than whole numbers");
            return {};
        }
        // An unsigned value above hi becomes hi + 1, just enough to fail the range test: with hi
        // 2147483647, 18446744073709551615 turns into 2147483648, where a cast would give -1 and
        // pass.
        const int64_t n =
            e.is_number_unsigned()
                ? (e.get<uint64_t>() > uint64_t(hi) ? hi + 1 : int64_t(e.get<uint64_t>()))
                : e.get<int64_t>();
        if (n < lo || n > hi) {
            Fail(Quoted(key) + " holds a number out of range");
            return {};
        }
        out.push_back(n);
    }
    return out;
}

}  // namespace rec
