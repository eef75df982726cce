// --help and --version answer and end the process before any window; every other argument is
// left alone, as the viewer takes no command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "camera/LibrarySearch.h"
#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/StretchDispatch.h"

namespace {

// Runs AnswerInformationalArgument on made-up argument lists and checks what it returns and what
// it writes. Ask puts the program name in front, gives the function a temporary file as its output
// and brings back the status and the text; an empty status means that no question was recognised.
// Lines and FirstLine cut that text up, and ExpectKernelsNamed compares one line of it with a
// kernel choice. The expected processor and kernels come from ProcessCpu, ActiveColourChoice and
// ActiveStretchChoice in the same process, so the test follows the machine and the ZOLV_SIMD
// setting it runs under.
struct Answer {
    std::optional<int> status;
    std::string text;
};

// Takes the vector by value because the program name goes in at index 0: Ask({"--help"}) passes a
// count of 2, with the option at index 1 as in a real main.
Answer Ask(std::vector<const char*> args) {
    args.insert(args.begin(), "zolveye");
    std::FILE* out = std::tmpfile();
    Answer answer;
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return answer;
    }
    answer.status = AnswerInformationalArgument(static_cast<int>(args.size()), args.data(), out);
    // The stream was just written, and C requires a repositioning before it may be read; this also
    // puts the reading at the first byte.
    std::rewind(out);
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) {
        // Appending by count keeps exactly the bytes read, as buf has no terminator.
        answer.text.append(buf, n);
    }
    std::fclose(out);
    return answer;
}

// The lines of text, without their ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the length is huge, which substr cuts to the
        // rest of the text. A final newline adds no empty line: "a\nb\n" gives two entries.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Whether line (one family's) names every kernel with the level the dispatch took for it.
template <typename Table, typename Kernel>
void ExpectKernelsNamed(const std::string& line, const KernelChoice<Table>& choice, int count,
                        const char* (*name)(Kernel)) {
    // The leading space keeps a kernel's name from matching the tail of a longer one, and the
    // check after the match keeps a level's name from matching the start of a longer one.
    for (int i = 0; i < count; ++i) {
        const std::string want =
            std::string(" ") + name(static_cast<Kernel>(i)) + "=" + SimdLevelName(choice.levels[i]);
        const size_t at = line.find(want);
        EXPECT_NE(at, std::string::npos) << "no '" << want << "' in: " << line;
        if (at != std::string::npos) {
            const size_t after = at + want.size();
            EXPECT_TRUE(after == line.size() || line[after] == ' ') << line;
        }
    }
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

TEST(CommandLineTest, VersionPrintsTheVersionProcessorAndKernelsAndEndsWithZero) {
    const Answer a = Ask({"--version"});
    ASSERT_TRUE(a.status.has_value());
    EXPECT_EQ(*a.status, 0);
    const std::vector<std::string> lines = Lines(a.text);
    ASSERT_EQ(lines.size(), 4u) << a.text;
    EXPECT_EQ(lines[0], "zolvEYE viewer " ZOLV_VERSION);
    // ProcessCpu is the level after the ZOLV_SIMD cap, so "runs up to" is compared with the capped
    // level and not the detected one.
    const CpuFeatures& cpu = ProcessCpu();
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(lines[1].rfind("Processor: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(cpu.vendorId), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(cpu.brand), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("family " + std::to_string(cpu.family) + " model " +
                            std::to_string(cpu.model)),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find(std::string("runs up to ") + SimdLevelName(cpu.level)),
              std::string::npos)
        << lines[1];
    // How the kernels were chosen: timed here, unless ZOLV_SIMD names a level.
    const char* how = ForcedSimdLevel() ? "the forms ZOLV_SIMD asks for:" : "timed here in ";
    EXPECT_EQ(lines[2].rfind("Colour kernels, ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(how), std::string::npos) << lines[2];
    ExpectKernelsNamed(lines[2], ActiveColourChoice(), kColourKernelCount, &ColourKernelName);
    EXPECT_EQ(lines[3].rfind("Display kernels, ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(how), std::string::npos) << lines[3];
    ExpectKernelsNamed(lines[3], ActiveStretchChoice(), kStretchKernelCount, &StretchKernelName);
}

TEST(CommandLineTest, HelpSaysWhatTheViewerDoesWhereTheLibraryGoesAndWhereToReadMore) {
    const Answer a = Ask({"--help"});
    ASSERT_TRUE(a.status.has_value());
    EXPECT_EQ(*a.status, 0);
    EXPECT_EQ(a.text.rfind("Usage: zolveye", 0), 0u) << a.text;
    for (const std::string& part : {
             std::string(kCameraLibraryName), ExecutableDirectory(), std::string("current folder"),
                 std::string("ZOLVCAM_SCENE"), std::string("ZOLVCAM_FPS"), std::string("--version"),
#if defined(_WIN32)
                 std::string("README.txt")
#else
          std::string("man zolveye"), std::string("LD_LIBRARY_PATH"), std::string("/usr/lib")
#endif
         }) {
        EXPECT_NE(a.text.find(part), std::string::npos) << "missing '" << part << "' in\n"
                                                        << a.text;
    }
    // Short enough for one terminal screen.
    EXPECT_LT(std::count(a.text.begin(), a.text.end(), '\n'), 40);
}

TEST(CommandLineTest, TheFirstOfTheTwoWinsWhereverItStands) {
    // The unknown -x is passed over, and the first of the two known options decides, whichever it
    // is.
    EXPECT_EQ(FirstLine(Ask({"-x", "--version", "--help"}).text), "zolvEYE viewer " ZOLV_VERSION);
    EXPECT_EQ(Ask({"--help", "--version"}).text.rfind("Usage:", 0), 0u);
}

TEST(CommandLineTest, OtherArgumentsAreIgnoredAndNothingIsWritten) {
    for (const std::vector<const char*>& args :
         std::vector<std::vector<const char*>>{{},
                                               {"-h"},
                                               {"--helpme"},
                                               {"-version"},
                                               {"--VERSION"},
                                               {"help"},
                                               {"file.png", "--verbose"}}) {
        const Answer a = Ask(args);
        // The empty list has no args[0] to print.
        EXPECT_FALSE(a.status.has_value()) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(a.text.empty()) << a.text;
    }
}

TEST(CommandLineTest, AMissingArgumentVectorIsNoQuestion) {
    EXPECT_FALSE(AnswerInformationalArgument(0, nullptr, stdout).has_value());
    // The count says 3 but the array holds two entries, so the search has to stop at the null:
    // args[2] would lie past the end.
    const char* const args[] = {"zolveye", nullptr};
    EXPECT_FALSE(AnswerInformationalArgument(3, args, stdout).has_value());
}
