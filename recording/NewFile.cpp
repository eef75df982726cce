#include "recording/NewFile.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace rec {

namespace {

// splitmix64: enough mixing for names that do not repeat. Secrecy is not needed: a name that
// someone else took is skipped, never used.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Twelve letters and digits that differ between calls, threads and processes: the clock, a
// count and an address on this thread's stack in the mix.
std::string UniqueLetters() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> s_nCount{0};
    const auto now =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const int local = 0;
    uint64_t x = Mix(Mix(now) ^ Mix(s_nCount.fetch_add(1)) ^
                     static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&local)));
    std::string out;
    for (int i = 0; i < 12; ++i) {
        out += kLetters[x % 36];
        x /= 36;
    }
    return out;
}

// Names tried before giving up: only a folder filling with such names as fast as they are
// made keeps every try taken.
constexpr int kUniqueTries = 100;

}  // namespace

bool CNewFile::Create(const std::string& path, std::string* err) {
    bool bExists = false;
    return Open(path, err, &bExists);
}

bool CNewFile::CreateUnique(const std::string& stem, std::string* err) {
    for (int i = 0; i < kUniqueTries; ++i) {
        bool bExists = false;
        if (Open(stem + UniqueLetters() + ".tmp", err, &bExists)) {
            return true;
        }
        if (!bExists) {
            return false;
        }
    }
    return false;  // err says the last name was taken
}

bool FolderIsEmpty(const std::string& path, bool* pbEmpty, std::string* err) {
    std::error_code ec;
    const std::filesystem::directory_iterator it(
        std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())),
        ec);
    if (ec) {
        *err = "cannot read the folder " + path + ": " + ec.message();
        return false;
    }
    *pbEmpty = it == std::filesystem::directory_iterator();
    return true;
}

}  // namespace rec
