#include "recorder/RecordWriter.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "recorder/RecorderSystem.h"
#include "recording/NewFile.h"
#include "recording/RecFile.h"
#include "recording/RecPng.h"
#include "system/CaughtFailure.h"

namespace recorder {

namespace {

// Fast compression: a writer thread keeps ahead of 30 VGA frames a second on one core.
constexpr int kPngLevel = 1;
// session.json is brought up to date at most this often while frames arrive.
constexpr int64_t kSessionEveryMs = 1000;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CRecordWriter::~CRecordWriter() {
    Finish(0);
}

bool CRecordWriter::Start(const std::string& folder, const rec::SessionRecord& session,
                          std::string* err) {
    m_strFolder = folder;
    m_session = session;
    if (!rec::MakeFolders(folder, err)) {
        return false;
    }
    if (rec::FileExists(rec::JoinPath(folder, rec::kSessionFile))) {
        *err = folder + " already holds a recording";
        return false;
    }
    // Every file is made new, the frame list first: a folder holding what is left of a
    // recording (its session.json lost) fails here, before anything in it is touched. An
    // empty frame list at once: a session killed before its first frame is still a folder the
    // tools recognise.
    if (!m_frames.Create(rec::JoinPath(folder, rec::kFramesFile), err)) {
        return false;
    }
    if (!WriteSession(err)) {
        std::string ignored;
        m_frames.Close(&ignored);
        rec::RemoveName(m_frames.Path(), &ignored);
        return false;
    }
    if (!m_thread.Start(&CRecordWriter::RunThread, this)) {
        *err = "cannot start the writer thread";
        return false;
    }
    return true;
}

bool CRecordWriter::Resume(std::string* err) {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (m_bStopped || m_thread.IsJoinable()) {
            return true;  // stopped: said so once already
        }
        m_bQuit = false;
    }
    m_session.bComplete = false;
    if (!WriteSession(err)) {
        return false;
    }
    if (!m_thread.Start(&CRecordWriter::RunThread, this)) {
        *err = "cannot start the writer thread";
        return false;
    }
    return true;
}

void CRecordWriter::RunThread(void* self) {
    CRecordWriter* pWriter = static_cast<CRecordWriter*>(self);
    try {
        pWriter->Run();
    } catch (...) {
        // Memory ran out while writing, above all: the recording says it stopped and why, so
        // Finish does not mark it complete.
        pWriter->StopWith(CaughtFailure());
    }
}

bool CRecordWriter::Stopped() const {
    std::lock_guard<std::mutex> lock(m_mx);
    return m_bStopped;
}

std::unique_ptr<PendingItem> CRecordWriter::AcquireFrame() {
    std::lock_guard<std::mutex> lock(m_mx);
    if (m_bStopped || m_bQuit || !m_thread.IsJoinable()) {
        return nullptr;
    }
    if (!m_free.empty()) {
        std::unique_ptr<PendingItem> item = std::move(m_free.back());
        m_free.pop_back();
        return item;
    }
    // The pool grows to the queue's length plus the frame being filled, never further.
    if (m_nFramesMade >= kQueueFrames + 1) {
        return nullptr;
    }
    std::unique_ptr<PendingItem> item(new (std::nothrow) PendingItem);
    if (item) {
        ++m_nFramesMade;
    }
    return item;
}

void CRecordWriter::Release(std::unique_ptr<PendingItem> item) {
    if (!item || item->bCall) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    m_free.push_back(std::move(item));
}

void CRecordWriter::Submit(std::unique_ptr<PendingItem> item) {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (m_bStopped || m_bQuit || !m_thread.IsJoinable()) {
            if (!item->bCall) {
                m_free.push_back(std::move(item));
            }
            return;
        }
        m_queue.push_back(std::move(item));
    }
    m_cv.notify_one();
}

void CRecordWriter::Finish(int64_t nDroppedAfterLast) {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_thread.IsJoinable()) {
            return;
        }
        m_bQuit = true;
    }
    m_cv.notify_one();
    m_thread.Join();
    if (Stopped()) {
        if (!m_bStopSaid) {
            std::string ignored;
            m_bStopSaid = WriteSession(&ignored);
        }
        return;
    }
    m_session.nDropped += nDroppedAfterLast;
    m_session.bComplete = true;
    std::string err;
    if (!WriteSession(&err)) {
        StopWith(err);
    }
}

void CRecordWriter::StopWith(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (m_bStopped) {
            return;
        }
        m_bStopped = true;
    }
    std::fprintf(stderr, "%s: recording stopped: %s; the camera keeps working\n", kRecorderName,
                 why.c_str());
    std::fflush(stderr);
    // Say so in the recording too, if the folder still takes it.
    m_session.stopped = why;
    std::string ignored;
    m_bStopSaid = WriteSession(&ignored);
}

void CRecordWriter::Run() {
    LowerThisThreadPriority();
    std::string err;
    for (;;) {
        std::unique_ptr<PendingItem> item;
        {
            std::unique_lock<std::mutex> lock(m_mx);
            m_cv.wait(lock, [this] { return m_bQuit || !m_queue.empty(); });
            if (m_queue.empty()) {
                break;
            }
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!Stopped()) {
            std::string line;
            bool ok = WriteItem(*item, &err);
            if (ok) {
                line = item->bCall ? rec::CallToJsonLine(item->call)
                                   : rec::FrameToJsonLine(item->frame);
                // The line goes last, in one write: a frame whose line is there is whole.
                ok = m_frames.Write(line.data(), line.size(), &err);
            }
            if (ok && !item->bCall) {
                ++m_session.nFrames;
                m_session.nDropped += item->frame.nDroppedBefore;
            }
            const int64_t now = NowMs();
            if (ok && (item->bCall || now - m_nLastSessionWriteMs >= kSessionEveryMs)) {
                ok = WriteSession(&err);
                m_nLastSessionWriteMs = now;
            }
            if (!ok) {
                StopWith(err);
            }
        }
        Release(std::move(item));
    }
}

const std::vector<uint8_t>& PendingItem::Pixels(rec::EImageKind kind) const {
    switch (kind) {
        case rec::EImageKind::Image:
            return image;
        case rec::EImageKind::Grey:
            return grey;
        case rec::EImageKind::Colour:
            return colour;
        case rec::EImageKind::Depth:
            return small;
        case rec::EImageKind::Small8:
            break;
    }
    return small8;
}

bool CRecordWriter::WriteImage(PendingItem& item, rec::EImageKind kind, std::string* err) {
    const rec::ImageLayout& layout = rec::LayoutOf(kind);
    rec::FrameRecord& fr = item.frame;
    std::string& name = rec::ImageFile(fr, kind);
    name.clear();
    const rec::DescribedImage d = rec::Describe(fr, kind);
    const std::vector<uint8_t>& pixels = item.Pixels(kind);
    // A frame buffer's pixels are all there or none are (the recorder copies what its header
    // describes, within the pixel area).
    if (!d.bImage ||
        (layout.pBuffer != nullptr && pixels.size() != size_t(d.nWidth) * size_t(d.nHeight) *
                                                           size_t(rec::BytesPerPixel(d.eFormat)))) {
        return true;
    }
    const std::string subfolder = layout.subfolder;
    bool made = false;
    for (const std::string& f : m_madeFolders) {
        made = made || f == subfolder;
    }
    if (!made) {
        if (!rec::MakeFolder(rec::JoinPath(m_strFolder, subfolder), err)) {
            return false;
        }
        m_madeFolders.push_back(subfolder);
    }
    const bool bBgr = layout.pBuffer != nullptr;  // a bitmap's colour comes blue first
    if (!rec::EncodePng(pixels.data(), d.nWidth, d.nHeight, d.eFormat, bBgr, kPngLevel, &m_png,
                        err)) {
        return false;
    }
    name = rec::FrameFileName(layout.subfolder, fr.nFrame);
    return rec::WriteWholeFile(rec::JoinPath(m_strFolder, name), m_png.data(), m_png.size(), false,
                               err);
}

bool CRecordWriter::WriteItem(PendingItem& item, std::string* err) {
    if (item.bCall) {
        m_session.calls[item.call.name] = item.call.answer;
        if (item.bZd) {
            m_session.zdTables[item.nZdQvga] = item.zd;
        }
        return true;
    }
    const rec::FrameRecord& fr = item.frame;
    if (fr.bDeviceInfo) {
        // The device's firmware and type are the session's too (zolvrec info names them).
        m_session.calls["ZOLV_GetDeviceInfo"] = rec::CallAnswer{
            {fr.nDeviceInfoWhich}, fr.nDeviceInfoResult, {fr.deviceInfo[0], fr.deviceInfo[1]}};
    }
    for (const rec::ImageLayout& layout : rec::kImageLayouts) {
        if (!WriteImage(item, layout.eKind, err)) {
            return false;
        }
    }
    return true;
}

bool CRecordWriter::WriteSession(std::string* err) {
    const std::string text = rec::SessionToJson(m_session);
    return rec::WriteWholeFile(rec::JoinPath(m_strFolder, rec::kSessionFile), text.data(),
                               text.size(), true, err);
}

}  // namespace recorder
