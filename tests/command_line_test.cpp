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

namespace {

struct Answer {
    std::optional<int> status;
    std::string text;
};

Answer Ask(std::vector<const char*> args) {
    args.insert(args.begin(), "zolveye");
    std::FILE* out = std::tmpfile();
    Answer answer;
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return answer;
    }
    answer.status = AnswerInformationalArgument(static_cast<int>(args.size()), args.data(), out);
    std::rewind(out);
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) {
        answer.text.append(buf, n);
    }
    std::fclose(out);
    return answer;
}

}  // namespace

TEST(CommandLineTest, VersionPrintsTheVersionAndEndsWithZero) {
    const Answer a = Ask({"--version"});
    ASSERT_TRUE(a.status.has_value());
    EXPECT_EQ(*a.status, 0);
    EXPECT_EQ(a.text, "zolvEYE viewer " ZOLV_VERSION "\n");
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
    EXPECT_EQ(Ask({"-x", "--version", "--help"}).text, "zolvEYE viewer " ZOLV_VERSION "\n");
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
        EXPECT_FALSE(a.status.has_value()) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(a.text.empty()) << a.text;
    }
}

TEST(CommandLineTest, AMissingArgumentVectorIsNoQuestion) {
    EXPECT_FALSE(AnswerInformationalArgument(0, nullptr, stdout).has_value());
    const char* const args[] = {"zolveye", nullptr};
    EXPECT_FALSE(AnswerInformationalArgument(3, args, stdout).has_value());
}
