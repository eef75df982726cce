// The Windows recorder leaving with its writer busy, as a host may make it leave: the camera
// closed and the library freed (also after the camera was opened a second time), the library
// freed without closing the camera, and the process ending with the camera streaming. None may hang
// (a thread joined under the loader lock would) and each leaves a recording whose frames are all
// whole: every one the frame list names decodes. Only a closed camera marks the session complete,
// with every frame in it. The folders have a name outside ASCII, as a user's may.
// recorder_unload_child.cpp is the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "recording/RecReader.h"

namespace {

constexpr int kFrames = 20;

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring out(path, n);
    return out.substr(0, out.find_last_of(L"\\/"));
}

std::string Utf8(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

struct Outcome {
    DWORD status = 9999;
    bool bEnded = false;
};

// Runs the child host in folder (the recorder and the stand-in copied there) with mode.
Outcome RunChild(const std::wstring& folder, const wchar_t* mode) {
    const std::wstring bin = OwnFolder();
    Outcome outcome;
    if (!CopyFileW((bin + L"\\recorder\\zolvEYE_CAM.dll").c_str(),
                   (folder + L"\\zolvEYE_CAM.dll").c_str(), FALSE) ||
        !CopyFileW((bin + L"\\zolvEYE_CAM.dll").c_str(),
                   (folder + L"\\zolvEYE_CAM.maker.dll").c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the libraries into " << Utf8(folder);
        return outcome;
    }
    SetEnvironmentVariableW(L"UNLOAD_FOLDER", folder.c_str());
    SetEnvironmentVariableW(L"ZOLVREC_DIR", (folder + L"\\rec").c_str());
    SetEnvironmentVariableW(L"ZOLVCAM_FPS", L"60");  // frames come faster than PNGs are made
    std::wstring command =
        L"\"" + bin + L"\\recorder_unload_child.exe\" " + mode + L" - " + std::to_wstring(kFrames);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        ADD_FAILURE() << "cannot start recorder_unload_child.exe (" << GetLastError() << ")";
        return outcome;
    }
    outcome.bEnded = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!outcome.bEnded) {
        TerminateProcess(pi.hProcess, 4);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    GetExitCodeProcess(pi.hProcess, &outcome.status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return outcome;
}

struct Case {
    const wchar_t* mode;
    bool bComplete;  // the session is closed, with every frame
    int nStreams;    // how often the camera was opened and streamed
};

class RecorderUnload : public ::testing::TestWithParam<Case> {};

TEST_P(RecorderUnload, NeverHangsAndLeavesWholeFrames) {
    const Case c = GetParam();
    const std::wstring folder = OwnFolder() + L"\\..\\recorder_unload_\u00fcber-" + c.mode;
    RemoveTree(folder);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const Outcome outcome = RunChild(folder, c.mode);
    ASSERT_TRUE(outcome.bEnded) << "the host hung";
    ASSERT_EQ(outcome.status, 0u) << "3: FreeLibrary did not return";

    rec::CRecording recording;
    std::string err;
    ASSERT_TRUE(recording.Open(Utf8(folder + L"\\rec"), true, &err)) << err;
    const size_t frames = recording.FrameCount();
    EXPECT_GE(frames, 1u);
    EXPECT_EQ(recording.Session().bComplete, c.bComplete);
    if (c.bComplete) {
        // The frames the host handled and the one left open, each written or counted dropped;
        // a camera opened again goes on in the same session.
        EXPECT_EQ(int64_t(frames) + recording.Session().nDropped, c.nStreams * (kFrames + 1));
        EXPECT_EQ(recording.Session().nFrames, int64_t(frames));
        EXPECT_FALSE(recording.CutShort());
    }
    for (size_t i = 0; i < frames; ++i) {
        rec::FrameRecord fr;
        rec::FrameImages images;
        ASSERT_TRUE(recording.ReadFrame(i, &fr, &err)) << err;
        ASSERT_TRUE(recording.LoadImages(fr, &images, &err)) << err;
        // The frame left open at the end of a stream holds a tracking record only.
        if (fr.nFrame % (kFrames + 1) != kFrames) {
            EXPECT_EQ(images.small.width, 320) << "frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RecorderUnload,
                         ::testing::Values(Case{L"exit", true, 1}, Case{L"reopen", true, 2},
                                           Case{L"unload", false, 1}, Case{L"process", false, 1}),
                         [](const auto& info) { return Utf8(info.param.mode); });

}  // namespace
