// Reading the fields of one JSON object of a recording: each read checks the field's type and
// range, and the first thing that is wrong is kept as one line naming where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rec {

class CFields {
public:
    using json = nlohmann::json;

    // where starts the line said of anything wrong ("the frame", "its call ZOLV_SetZoom").
    CFields(const json& obj, std::string where, std::string* err);
    // The object at key of parent (which must have it), named after it.
    CFields(CFields& parent, const char* key);

    bool Ok() const { return m_bOk; }
    bool Has(const char* key) const { return m_bOk && m_obj.contains(key); }
    void Fail(const std::string& what);

    // Null (and failed) when the key is missing.
    const json* Get(const char* key);
    int64_t Int(const char* key, int64_t lo, int64_t hi);
    int Int32(const char* key);
    double Number(const char* key, double lo, double hi);
    bool Bool(const char* key);
    std::string String(const char* key, size_t maxLen);
    // A file of the recording (IsSafeRelativeName).
    std::string FileName(const char* key);
    // Exactly n bytes as lower-case hexadecimal.
    void HexBytes(const char* key, uint8_t* out, size_t n);
    std::vector<int64_t> IntArray(const char* key, size_t maxCount, int64_t lo, int64_t hi);

    const std::string& Where() const { return m_where; }
    std::string* Err() const { return m_err; }

private:
    const json& m_obj;
    std::string m_where;
    std::string* m_err;
    bool m_bOk = true;
};

}  // namespace rec
