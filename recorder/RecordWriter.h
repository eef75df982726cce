// The recorder's writing side: a thread of its own that encodes the frames handed to it as PNG
// and appends their lines, so the camera's caller never waits for a disk. Frames travel in
// buffers from a fixed pool; when every buffer is taken (the disk cannot keep up) the caller
// drops the frame whole and counts it. A failed write stops recording with one line on
// standard error; the camera is not touched.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recording/NewFile.h"
#include "recording/RecFormat.h"
#include "system/LibraryThread.h"

namespace recorder {

// One item for the writer: a frame with the pixels it fetched, or a session call.
struct PendingItem {
    bool bCall = false;
    rec::FrameRecord frame;
    rec::CallEvent call;
    bool bZd = false;  // the call filled a depth table
    int nZdQvga = 0;
    rec::ZdAnswer zd;
    // Pixels as the library wrote them: the buffers' pixel areas (their headers say the
    // layout) and the small images.
    std::vector<uint8_t> image;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> colour;
    std::vector<uint8_t> small;
    std::vector<uint8_t> small8;

    // The pixels of one kind of image (rec::kImageLayouts).
    const std::vector<uint8_t>& Pixels(rec::EImageKind kind) const;
};

class CRecordWriter {
public:
    // Frames that may wait for the writer at once (half a second at 30 frames a second, about
    // 12 MB at VGA); beyond that the caller drops frames.
    static constexpr int kQueueFrames = 15;

    CRecordWriter() = default;
    ~CRecordWriter();
    CRecordWriter(const CRecordWriter&) = delete;
    CRecordWriter& operator=(const CRecordWriter&) = delete;

    // Makes the folder when missing, creates frames.jsonl and session.json in it and starts the
    // thread; false with the reason. A folder holding a recording, or a file of one (its
    // session.json lost), is refused and left as it was: every file the writer makes is new.
    bool Start(const std::string& folder, const rec::SessionRecord& session, std::string* err);

    // A free frame buffer, null when all are waiting to be written (or recording stopped).
    std::unique_ptr<PendingItem> AcquireFrame();
    // Gives back a frame taken with AcquireFrame that will not be written.
    void Release(std::unique_ptr<PendingItem> item);
    void Submit(std::unique_ptr<PendingItem> item);

    // Writes what waits, marks the session complete with the final count of dropped frames
    // and ends the thread (the camera was closed, or the library is unloaded).
    void Finish(int64_t nDroppedAfterLast);
    // After Finish: the same session goes on (the camera was opened again), its frames appended.
    // False with the reason when the writer cannot start again; true when it runs, and when
    // recording has stopped for good (a failed write, said once already).
    bool Resume(std::string* err);

    bool Stopped() const;

private:
    static void RunThread(void* self);
    void Run();
    bool WriteItem(PendingItem& item, std::string* err);
    // One image of a frame, when its answer describes one, into its subfolder.
    bool WriteImage(PendingItem& item, rec::EImageKind kind, std::string* err);
    bool WriteSession(std::string* err);
    void StopWith(const std::string& why);

    std::string m_strFolder;
    rec::CNewFile m_frames;        // frames.jsonl, made by Start, kept open across Resume
    rec::SessionRecord m_session;  // the writer thread's own
    std::vector<std::string> m_madeFolders;
    std::vector<uint8_t> m_png;
    int64_t m_nLastSessionWriteMs = 0;

    mutable std::mutex m_mx;
    std::condition_variable m_cv;
    std::deque<std::unique_ptr<PendingItem>> m_queue;
    std::vector<std::unique_ptr<PendingItem>> m_free;
    int m_nFramesMade = 0;
    bool m_bQuit = false;
    bool m_bStopped = false;  // a write failed: nothing more is recorded
    // The session file says why recording stopped (its write may itself fail, memory above all;
    // Finish tries once more).
    bool m_bStopSaid = false;
    // On Windows it keeps the recorder's DLL loaded while it runs (see CLibraryThread): the
    // one place to wait for it is Finish, on the host's thread.
    CLibraryThread m_thread;
};

}  // namespace recorder
