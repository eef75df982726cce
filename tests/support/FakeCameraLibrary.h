// Test stand-ins for the camera library's entries. Constructing a CFakeCameraLibrary points
// every entry of g_cam at a test function that logs its call and answers with what the test
// set; destroying it clears g_cam. One instance at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "camera/CameraApi.h"
#include "camera/Records.h"

struct FakeCall {
    std::string name;
    std::vector<intptr_t> args;  // ints and pointers, in argument order
};

class CFakeCameraLibrary {
public:
    CFakeCameraLibrary();
    ~CFakeCameraLibrary();
    CFakeCameraLibrary(const CFakeCameraLibrary&) = delete;
    CFakeCameraLibrary& operator=(const CFakeCameraLibrary&) = delete;

    // The instance the test functions report to (null when none exists).
    static CFakeCameraLibrary* Current();

    // The 21 entry names in resolution order.
    static const std::vector<std::string>& EntryNames();

    // Makes one entry absent in g_cam (name as exported by the library).
    void RemoveEntry(const std::string& name);
    // Points every entry of g_cam at its test function again, e.g. after a dialog's teardown
    // cleared g_cam and the next dialog is to find the library once more.
    void InstallEntries();

    // Int result of an entry; 0 unless set. Starts with ZOLV_IsCameraConnected = 1 and
    // InitZolvCam = 1, everything else 0.
    void SetResult(const std::string& name, int value) { m_results[name] = value; }
    int Result(const std::string& name) const;

    // Call log, in call order.
    const std::vector<FakeCall>& Calls() const { return m_calls; }
    std::vector<std::string> CallNames() const;
    int CallCount(const std::string& name) const;
    void ClearCalls() { m_calls.clear(); }

    // ZOLV_GetPeakPos: the n-th call copies peakRecords[n] (the last one once n runs past the
    // end; nothing when empty) into the caller's storage and returns Result("ZOLV_GetPeakPos").
    std::vector<PeakInfo> peakRecords;
    // ZOLV_GetImage: called with the buffer when set.
    std::function<void(void* buffer)> onGetImage;
    // ZOLV_GetSmallImageW: reports smallWidth/smallHeight and returns small's data, or null when
    // small is empty.
    std::vector<uint16_t> small;
    int smallWidth = 0;
    int smallHeight = 0;
    // ZOLV_GetObject: writes the first min(objects.size(), capacity) boxes and returns
    // Result("ZOLV_GetObject") (not the number written: the library may claim anything).
    std::vector<RECT> objects;
    // ZOLV_LoadZDTable: copies up to 2048 entries of zdTable, returns its result.
    std::vector<int> zdTable;
    // ZOLV_GetDeviceInfo: the two ints it writes.
    int deviceInfo[2] = {0, 0};

    // Used by the test functions.
    void Log(const char* name, std::vector<intptr_t> args);
    int NextPeakRecordIndex() { return m_nPeakCalls++; }
    // The next ZOLV_GetPeakPos copies peakRecords[0] again (a fresh run on a reused fake).
    void RestartPeakRecords() { m_nPeakCalls = 0; }

private:
    std::map<std::string, int> m_results;
    std::vector<FakeCall> m_calls;
    int m_nPeakCalls = 0;
};
