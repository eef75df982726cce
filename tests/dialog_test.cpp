// The main dialog on Qt's offscreen platform, driven like a user through CDialogDriver, with
// the camera library's entries replaced by recording test functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/CameraApi.h"
#include "platform/ZeroAlloc.h"
#include "res/Resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/FrameTarget.h"
#include "tests/support/HarmlessLibraryDlg.h"
#include "tests/support/ZeroAllocSwitch.h"
#include "ui/MainDialog.h"

namespace {

// Holds owned copies of one message box's caption and text, because the hook is handed string
// views that need not outlive the call.
struct BoxShown {
    std::string caption;
    std::string text;
};
// Lives at namespace scope because the hook is a plain function with nowhere to carry state.
// Whoever installs the hook must clear this list first, or a box from an earlier test is counted
// in the next one.
std::vector<BoxShown> g_boxes;

// Records the box in the order shown and returns at once, so the dialog's reports can be checked
// while the script goes on driving it.
void CaptureBox(std::string_view caption, std::string_view text) {
    g_boxes.push_back({std::string(caption), std::string(text)});
}

// The dialog over the harmless library, which a test can make absent, counting the loads.
class CTestDlg : public CHarmlessLibraryDlg {
public:
    // Read when the dialog asks for the library during start-up, so a test has to change it before
    // Run.
    bool m_bLibraryPresent = true;
    // Counts requests, not successes: a load that is refused still adds one, and zero proves the
    // dialog did not try to open the camera.
    int m_nLoadAttempts = 0;

protected:
    bool LoadCameraLibraryInto(CModule& module) override {
        ++m_nLoadAttempts;
        // With the library marked absent the short circuit skips the base loader, so the module is
        // left as it came in and the dialog sees an ordinary load failure.
        return m_bLibraryPresent && CHarmlessLibraryDlg::LoadCameraLibraryInto(module);
    }
};

// Checks the global entry table after an unload or a failed load. The pointers have different
// function types, so each is cast to a plain address to fit one array. The list is kept by hand:
// an entry added to CameraApi has to be added here too, or a stale pointer in it goes unnoticed.
bool AllEntriesAbsent() {
    const CameraApi& a = g_cam;
    const void* entries[] = {
        reinterpret_cast<const void*>(a.ZOLV_IsCameraConnected),
        reinterpret_cast<const void*>(a.InitZolvCam),
        reinterpret_cast<const void*>(a.ExitZolvCam),
        reinterpret_cast<const void*>(a.ZOLV_StartCam),
        reinterpret_cast<const void*>(a.ZOLV_StopCam),
        reinterpret_cast<const void*>(a.ZOLV_SetDepthRange),
        reinterpret_cast<const void*>(a.ZOLV_SetResolution),
        reinterpret_cast<const void*>(a.ZOLV_GetImage),
        reinterpret_cast<const void*>(a.ZOLV_GetGrayImage),
        reinterpret_cast<const void*>(a.ZOLV_GetColorImage),
        reinterpret_cast<const void*>(a.ZOLV_SetZoom),
        reinterpret_cast<const void*>(a.ZOLV_LoadZDTable),
        reinterpret_cast<const void*>(a.ZOLV_GetSmallImage),
        reinterpret_cast<const void*>(a.ZOLV_GetSmallImageW),
        reinterpret_cast<const void*>(a.ZOLV_IsNearObject),
        reinterpret_cast<const void*>(a.ZOLV_GetPeakPos),
        reinterpret_cast<const void*>(a.ZOLV_GetObject),
        reinterpret_cast<const void*>(a.ZOLV_SetEnableNear),
        reinterpret_cast<const void*>(a.ZOLV_GetDeviceInfo),
        reinterpret_cast<const void*>(a.ZOLV_GetPType),
        reinterpret_cast<const void*>(a.ZOLV_SetSavingMode),
    };
    return std::all_of(std::begin(entries), std::end(entries),
                       [](const void* p) { return p == nullptr; });
}

// True when each slot holds a null pointer. It tells both that the buffers were released at
// teardown and that a failed allocation left no partial set behind.
bool AllBuffersFreed(const FrameState& s) {
    return std::all_of(s.m_frameBuf.begin(), s.m_frameBuf.end(),
                       [](const FrameBufferPtr& p) { return p == nullptr; });
}

// The boxes shown are captured, for the tests of what the dialog reports.
class DialogTest : public HarmlessLibraryDlgTest<CTestDlg> {
protected:
    DialogTest() : HarmlessLibraryDlgTest(&CaptureBox) {}

    // The list is emptied before the base set-up runs, so a box raised from there on belongs to
    // this test.
    void SetUp() override {
        g_boxes.clear();
        HarmlessLibraryDlgTest::SetUp();
    }
    void TearDown() override {
        // The allocation switch outlives the test object, so it is turned off here even when a
        // test stopped early at a failed assertion. Left on, it would make the allocations of
        // later tests fail.
        SetZeroAllocFailure(false);
        HarmlessLibraryDlgTest::TearDown();
    }

    // Call names without the depth-range calls that every repaint of the slider repeats.
    std::vector<std::string> CallNamesBesidesSlider() const {
        // Keeps the recorded order, so callers can compare whole sequences. The filter goes by
        // name, which also drops the depth-range call made at start-up; tests that care about that
        // call use CallsOf or CallCount instead.
        std::vector<std::string> out;
        for (const FakeCall& c : m_pFake->Calls()) {
            if (c.name != "ZOLV_SetDepthRange") {
                out.push_back(c.name);
            }
        }
        return out;
    }

    // The shared delivery, failing first when the dialog has no frame-ready target at all.
    void DeliverFrame(CDialogDriver& drv) {
        // A fatal assertion leaves only the function it stands in. Here it skips the delivery,
        // while the script that called this helper carries on with its next line.
        ASSERT_NE(FrameReadyTargetOf(m_dlg), nullptr);
        HarmlessLibraryDlgTest::DeliverFrame(drv);
    }

    // Blocks until the dialog has closed and returns its modal result, so lines after Run see the
    // state after teardown. An ASSERT inside a script ends only the script; the checks after Run
    // are still made.
    int Run(std::function<void(CDialogDriver&)> script) {
        return RunModalWithDriver(m_dlg, std::move(script));
    }
};

// The full start-up order when every entry is present and the camera opens. The connection check
// and product type come before InitZolvCam because they decide whether and in which mode it is
// opened; the settings follow once it is open.
const std::vector<std::string> kInitSequence = {
    "ZOLV_IsCameraConnected", "ZOLV_GetPType",      "InitZolvCam",        "ZOLV_SetResolution",
    "ZOLV_SetZoom",           "ZOLV_SetDepthRange", "ZOLV_SetEnableNear", "ZOLV_LoadZDTable",
};

// Ties the value returned by ZOLV_GetPType to what the dialog derives from it: the slider's upper
// limit and the mode passed as the last argument of InitZolvCam.
struct PTypeCase {
    int nPType;
    int nSliderMax;
    int nCamMode;
};

class DialogStartupTest : public DialogTest, public ::testing::WithParamInterface<PTypeCase> {};

// Runs once per product type. The fake's answers are set before Run, because the dialog asks for
// them while it opens, ahead of the script's first line.
TEST_P(DialogStartupTest, OpensTheCameraAndAppliesTheStartSettings) {
    const PTypeCase c = GetParam();
    Fake().SetResult("ZOLV_GetPType", c.nPType);
    Fake().SetResult("ZOLV_LoadZDTable", 256);
    // The table is all zeros but for one entry, so finding 1234 at index 5 of the session's table
    // later shows that the library's data arrived there and at the right place.
    Fake().zdTable.assign(kZdTableSize, 0);
    Fake().zdTable[5] = 1234;

    Run([&](CDialogDriver& drv) {
        // The start-up calls come before the window shows, so before any slider repaint.
        std::vector<std::string> first;
        // Bounded by both lengths: if start-up made too few calls, the comparison below fails with
        // a short list instead of reading past the end of the log.
        for (size_t i = 0; i < Fake().Calls().size() && i < kInitSequence.size(); ++i) {
            first.push_back(Fake().Calls()[i].name);
        }
        EXPECT_EQ(first, kInitSequence);

        const std::vector<FakeCall> init = CallsOf("InitZolvCam");
        ASSERT_EQ(init.size(), 1u);
        // The library is handed the raw addresses of the frame-ready target and of buffers 0 to 2,
        // not copies. The dialog keeps ownership, so those objects have to stay in place for as
        // long as the camera is open.
        const std::vector<intptr_t> expectedInit = {
            reinterpret_cast<intptr_t>(FrameReadyTargetOf(m_dlg)),
            0x402,
            -1,
            30,
            reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[0].get()),
            reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[1].get()),
            reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[2].get()),
            c.nCamMode,
        };
        EXPECT_EQ(init[0].args, expectedInit);
        EXPECT_EQ(CallsOf("ZOLV_GetPType")[0].args, std::vector<intptr_t>{0});
        EXPECT_EQ(CallsOf("ZOLV_SetResolution")[0].args, (std::vector<intptr_t>{0, 640, 480}));
        EXPECT_EQ(CallsOf("ZOLV_SetZoom")[0].args, std::vector<intptr_t>{50});
        // The lower bound equals the slider's minimum and the upper bound its starting position,
        // so the library and the slider agree before the user touches anything.
        EXPECT_EQ(CallsOf("ZOLV_SetDepthRange")[0].args, (std::vector<intptr_t>{200, 2000}));
        EXPECT_EQ(CallsOf("ZOLV_SetEnableNear")[0].args, std::vector<intptr_t>{1});
        EXPECT_EQ(CallsOf("ZOLV_LoadZDTable")[0].args,
                  (std::vector<intptr_t>{
                      reinterpret_cast<intptr_t>(m_dlg.m_session.Table().m_zdTable.data()), 0}));
        // The type is the return value of ZOLV_LoadZDTable, 256 here, while the table contents
        // come through the pointer passed to it.
        EXPECT_EQ(m_dlg.m_session.Table().m_nZdType, 256);
        EXPECT_EQ(m_dlg.m_session.Table().m_zdTable[5], 1234);
        // Type 0 keeps camera mode 0, while types 1 and 7 both give mode 2. These are globals, so
        // they hold their value after the dialog has gone.
        EXPECT_EQ(g_nPType, c.nPType);
        EXPECT_EQ(g_nCamMode, c.nCamMode);

        const ControlState slider = drv.GetState(IDC_DEPTH_SLIDER);
        EXPECT_EQ(slider.nSliderMin, 200);
        EXPECT_EQ(slider.nSliderMax, c.nSliderMax);
        // The starting position of 2000 lies below the smallest limit, 2999, so the product type
        // changes the maximum without moving the thumb.
        EXPECT_EQ(slider.nSliderPos, 2000);
        EXPECT_EQ(drv.GetState(IDC_DEPTH_VALUE).strText, "2000");

        EXPECT_TRUE(drv.GetState(IDC_VGA).bChecked);
        EXPECT_FALSE(drv.GetState(IDC_QVGA).bChecked);
        EXPECT_TRUE(drv.GetState(IDC_SHOW_OBJECT).bChecked);
        EXPECT_TRUE(drv.GetState(IDC_SHOW_TRACE).bChecked);
        EXPECT_FALSE(drv.GetState(IDC_SHOW_RAW).bChecked);
        EXPECT_FALSE(drv.GetState(IDC_SHOW_SEGMENT).bChecked);
        EXPECT_FALSE(drv.GetState(IDC_DEPTH_RGB).bChecked);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_EQ(drv.GetWindowState().nFocusId, IDOK);
    });
    // Checked after Run, so it also covers boxes raised while the dialog was closing.
    EXPECT_TRUE(g_boxes.empty());
}

// Type 7 stands for a value other than 0 and 1: it leaves the slider at 6000, the same maximum it
// has before a product type is applied.
INSTANTIATE_TEST_SUITE_P(ProductTypes, DialogStartupTest,
                         ::testing::Values(PTypeCase{0, 2999, 0}, PTypeCase{1, 4999, 2},
                                           PTypeCase{7, 6000, 2}));

TEST_F(DialogTest, WindowShowsTheMainTemplate) {
    Run([&](CDialogDriver& drv) {
        const WindowState w = drv.GetWindowState();
        EXPECT_EQ(w.strCaption, "zolvEYE3DUSB Sample Object");
        // The template's size is in dialog units, so the expected pixels come from the driver's
        // conversion and not from a fixed number that would hold for one font only.
        const RECT rcClient = drv.DialogUnitsToClient(RECT{0, 0, 517, 447});
        EXPECT_EQ(w.nClientWidth, rcClient.right);
        EXPECT_EQ(w.nClientHeight, rcClient.bottom);
        EXPECT_TRUE(w.bTopLevel);
        EXPECT_TRUE(w.bHasTitleBar);
        EXPECT_FALSE(w.bHasCloseButton);
        EXPECT_FALSE(w.bHasMinimizeButton);
        EXPECT_FALSE(w.bHasMaximizeButton);
        EXPECT_TRUE(w.bHasIcon);
        // The two resolution buttons are not among the tab stops listed here, although both can be
        // clicked.
        EXPECT_EQ(w.tabOrder,
                  (std::vector<int>{IDOK, IDCANCEL, IDC_DEPTH_SLIDER, IDC_SHOW_RAW, IDC_SHOW_OBJECT,
                                    IDC_SHOW_SEGMENT, IDC_SHOW_TRACE, IDC_DEPTH_RGB}));
        EXPECT_TRUE(drv.GetState(IDOK).bDefault);

        const struct {
            int id;
            const char* text;
        } labelled[] = {
            {IDOK, "Start"},
            {IDCANCEL, "Exit"},
            {IDC_IMAGE_FRAME, "Image"},
            {IDC_SHOW_RAW, "Show RAW Data"},
            {IDC_SHOW_OBJECT, "Show Object Area"},
            {IDC_SHOW_SEGMENT, "Show Segmentation"},
            {IDC_SHOW_TRACE, "Show Peak Trace"},
            {IDC_VGA, "VGA"},
            {IDC_QVGA, "QVGA"},
            {IDC_DEPTH_RGB, "Show Depth in RGB"},
        };
        // The control's id is streamed into each check, since a failure inside the loop would
        // otherwise not say which label it concerns.
        for (const auto& c : labelled) {
            const ControlState st = drv.GetState(c.id);
            EXPECT_TRUE(st.bVisible) << c.id;
            EXPECT_EQ(st.strText, c.text) << c.id;
            EXPECT_TRUE(st.bTextFits) << c.id;
        }
        EXPECT_TRUE(drv.GetState(IDC_DEPTH_VALUE).bTextFits);  // "2000"
        // The labels the frames fill start empty.
        for (int id : {IDC_FPS, IDC_PEAK_POINT, IDC_CENTER_POINT, IDC_SEGMENT_DEPTH}) {
            EXPECT_TRUE(drv.GetState(id).bExists) << id;
            EXPECT_EQ(drv.GetState(id).strText, "") << id;
        }
    });
}

TEST_F(DialogTest, BuffersAreZeroFilledWithTheirHeaders) {
    Run([&](CDialogDriver&) {
        // The pointer is asserted before the header is read, so a missing buffer ends the script
        // instead of crashing the test program.
        for (int i = 0; i < kFrameBufferCount; ++i) {
            const FrameBuffer* fb = m_dlg.m_frame.m_frameBuf[i].get();
            ASSERT_NE(fb, nullptr) << i;
            EXPECT_EQ(fb->header.biSize, 40u);
            EXPECT_EQ(fb->header.biWidth, 640);
            EXPECT_EQ(fb->header.biHeight, 480);
            EXPECT_EQ(fb->header.biBitCount, 24);
            // 640 pixels of 3 bytes make rows of 1920 bytes, already a multiple of four, so no
            // padding is added: 1920 * 480 = 921600.
            EXPECT_EQ(fb->header.biSizeImage, 921600u);
            // Buffers 0-2 are the library's; nothing has touched the others yet either.
            EXPECT_TRUE(std::all_of(fb->pixels, fb->pixels + kFramePixelBytes, [](uint8_t b) {
                return b == 0;
            })) << i;
        }
    });
}

TEST_F(DialogTest, ViewIsTheResizedImageFrameInsetBy16) {
    Run([&](CDialogDriver& drv) {
        // The frame control is 640 + 2 * 16 = 672 wide and 480 + 2 * 16 = 512 high. Taking 16 off
        // each side leaves a view of exactly 640 by 480, so a VGA frame maps to it pixel for
        // pixel.
        const RECT rcFrame = drv.GetState(IDC_IMAGE_FRAME).rc;
        EXPECT_EQ(rcFrame.right - rcFrame.left, 672);
        EXPECT_EQ(rcFrame.bottom - rcFrame.top, 512);
        const RECT& v = m_dlg.m_frame.view.m_rcView;
        EXPECT_EQ(v.left, rcFrame.left + 16);
        EXPECT_EQ(v.top, rcFrame.top + 16);
        EXPECT_EQ(v.right, rcFrame.left + 656);
        EXPECT_EQ(v.bottom, rcFrame.top + 496);
        // The whole view lies in the client image the frames are drawn into.
        EXPECT_GE(v.left, 0);
        EXPECT_GE(v.top, 0);
        EXPECT_LE(v.right, m_dlg.ClientImage().Width());
        EXPECT_LE(v.bottom, m_dlg.ClientImage().Height());
    });
}

TEST_F(DialogTest, MissingLibraryIsReportedAndStartStillToggles) {
    // Has to be set before Run, since the load is tried while the dialog opens.
    m_dlg.m_bLibraryPresent = false;
    Run([&](CDialogDriver& drv) {
        ASSERT_EQ(g_boxes.size(), 1u);
        // The file this system loads, so the user knows what to put in place.
#if defined(_WIN32)
        EXPECT_EQ(g_boxes[0].text, "zolvEYE_CAM.dll load error!");
#else
        EXPECT_EQ(g_boxes[0].text, "libzolvEYE_CAM.so load error!");
#endif
        EXPECT_EQ(g_boxes[0].caption, AppName());
        EXPECT_TRUE(AllEntriesAbsent());
        EXPECT_FALSE(m_dlg.m_session.Library().IsLoaded());
        // With no library to ask, the slider gets the limit that belongs to product type 0.
        EXPECT_EQ(drv.GetState(IDC_DEPTH_SLIDER).nSliderMax, 2999);
        EXPECT_EQ(drv.GetState(IDC_DEPTH_VALUE).strText, "2000");

        // The button's text and the locking of the resolution buttons follow the running state
        // alone, so they switch even though there is no camera to start or stop.
        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_FALSE(drv.GetState(IDC_VGA).bEnabled);
        EXPECT_FALSE(drv.GetState(IDC_QVGA).bEnabled);
        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_TRUE(drv.GetState(IDC_VGA).bEnabled);
        EXPECT_TRUE(drv.GetState(IDC_QVGA).bEnabled);
        EXPECT_TRUE(drv.DragSlider(IDC_DEPTH_SLIDER, 1500));
        EXPECT_EQ(drv.GetState(IDC_DEPTH_VALUE).strText, "1500");
    });
    // Starting, stopping and dragging all passed through null entries, and the box count shows
    // that none of them raised a second report.
    EXPECT_TRUE(Fake().Calls().empty());
    EXPECT_EQ(g_boxes.size(), 1u);
}

// Differs from a failed InitZolvCam: here the library stays loaded and bound, so Start, Stop and
// teardown still call into it although no camera was opened.
TEST_F(DialogTest, NoCameraStopsBeforeOpeningButTeardownStillClosesTheLibrary) {
    Fake().SetResult("ZOLV_IsCameraConnected", 0);
    // Type 1 would bring the slider down to 4999. Finding it at 6000 below therefore shows that
    // the type was not applied.
    Fake().SetResult("ZOLV_GetPType", 1);
    const int result = Run([&](CDialogDriver& drv) {
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, "Please connect zolvEYE 3D USB Camera to run!");
        EXPECT_EQ(g_boxes[0].caption, AppName());
        EXPECT_EQ(CallNamesBesidesSlider(), std::vector<std::string>{"ZOLV_IsCameraConnected"});
        // Initialisation ended before the product type narrowed the slider.
        EXPECT_EQ(drv.GetState(IDC_DEPTH_SLIDER).nSliderMax, 6000);
        EXPECT_TRUE(m_dlg.m_session.Library().IsLoaded());
        EXPECT_EQ(drv.GetWindowState().nFocusId, IDOK);

        // The library stays bound: Start still reaches it.
        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(Fake().CallCount("ZOLV_StartCam"), 1);
        // Drops the calls made by Start, so what is recorded from here on comes from closing the
        // dialog or from repaints.
        Fake().ClearCalls();
        drv.PressKey(DriverKey::Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Fake().CallCount("InitZolvCam"), 0);
    const std::vector<std::string> teardown = CallNamesBesidesSlider();
    ASSERT_GE(teardown.size(), 2u);
    // Only the tail is compared, because the order that matters is the last one: the camera is
    // stopped before the library is closed.
    EXPECT_EQ(std::vector<std::string>(teardown.end() - 2, teardown.end()),
              (std::vector<std::string>{"ZOLV_StopCam", "ExitZolvCam"}));
    EXPECT_EQ(CallsOf("ZOLV_StopCam").back().args, std::vector<intptr_t>{0});
    EXPECT_FALSE(m_dlg.m_session.Library().IsLoaded());
    EXPECT_TRUE(AllEntriesAbsent());
}

// A zero from InitZolvCam makes the dialog unload the library at once and clear the entries, so
// later actions change the controls but reach no camera function.
TEST_F(DialogTest, FailedInitUnloadsTheLibraryAndSendsNothingMore) {
    Fake().SetResult("InitZolvCam", 0);
    Fake().SetResult("ZOLV_GetPType", 1);
    Run([&](CDialogDriver& drv) {
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, "Error Initilizing zolvEYE Camera!");
        EXPECT_FALSE(m_dlg.m_session.Library().IsLoaded());
        EXPECT_TRUE(AllEntriesAbsent());
        EXPECT_EQ(
            CallNamesBesidesSlider(),
            (std::vector<std::string>{"ZOLV_IsCameraConnected", "ZOLV_GetPType", "InitZolvCam"}));
        // The product type was read before the failure and still narrows the slider.
        EXPECT_EQ(drv.GetState(IDC_DEPTH_SLIDER).nSliderMax, 4999);

        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
    });
    // Asked for by name because CallNamesBesidesSlider hides this call. Even the slider's
    // repaints, which normally repeat it, must stay silent once the entries are cleared.
    EXPECT_EQ(Fake().CallCount("ZOLV_SetDepthRange"), 0);
    EXPECT_EQ(Fake().CallCount("ZOLV_StartCam"), 0);
    EXPECT_EQ(Fake().CallCount("ZOLV_StopCam"), 0);
    // With InitZolvCam failed there is nothing to close, and teardown must not try.
    EXPECT_EQ(Fake().CallCount("ExitZolvCam"), 0);
}

TEST_F(DialogTest, FailedAllocationIsReportedAndTheDialogRunsWithoutCamera) {
    // Switched on before Run because the frame buffers are allocated while the dialog opens.
    // TearDown switches it off again.
    SetZeroAllocFailure(true);
    Run([&](CDialogDriver& drv) {
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, "Memory allocation error");
        EXPECT_TRUE(AllBuffersFreed(m_dlg.m_frame));
        // Without buffers the camera is not opened at all.
        EXPECT_EQ(m_dlg.m_nLoadAttempts, 0);
        EXPECT_TRUE(AllEntriesAbsent());
        EXPECT_EQ(drv.GetState(IDC_DEPTH_SLIDER).nSliderMax, 2999);

        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        // A stray frame-ready message finds nothing to draw into and does no harm.
        DeliverFrame(drv);
        EXPECT_TRUE(AllBuffersFreed(m_dlg.m_frame));
    });
    EXPECT_TRUE(Fake().Calls().empty());
}

// Pairs the chosen resolution with the size sent to ZOLV_SetResolution and the second argument of
// ZOLV_LoadZDTable: 640 by 480 goes with 0, 320 by 240 with 1.
struct ResolutionCase {
    bool bQvga;
    int nWidth;
    int nHeight;
    int nTable;
};

class DialogStartStopTest : public DialogTest,
                            public ::testing::WithParamInterface<ResolutionCase> {};

// One Start and Stop cycle per resolution. Start sends the size and loads the matching table
// before it starts the camera, so the first frame already fits both.
TEST_P(DialogStartStopTest, StartSetsTheResolutionAndStopUnlocksIt) {
    const ResolutionCase c = GetParam();
    Fake().SetResult("ZOLV_LoadZDTable", 100);
    Run([&](CDialogDriver& drv) {
        if (c.bQvga) {
            ASSERT_TRUE(drv.Click(IDC_QVGA));
            EXPECT_FALSE(drv.GetState(IDC_VGA).bChecked);
        }
        // Start-up has already sent a resolution and loaded a table. Without clearing them, index
        // 0 below would be the start-up call and not the one made by Start.
        Fake().ClearCalls();
        // A count of 7 and an odd clock value are planted so that the zero and the 12345 checked
        // below can only come from Start resetting the rate.
        m_dlg.m_frame.rate.m_nFrameCount = 7;
        m_clock.Set(12345);

        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(CallNamesBesidesSlider(),
                  (std::vector<std::string>{"ZOLV_SetResolution", "ZOLV_LoadZDTable",
                                            "ZOLV_StartCam", "ZOLV_SetSavingMode"}));
        EXPECT_EQ(CallsOf("ZOLV_SetResolution")[0].args,
                  (std::vector<intptr_t>{0, c.nWidth, c.nHeight}));
        EXPECT_EQ(
            CallsOf("ZOLV_LoadZDTable")[0].args,
            (std::vector<intptr_t>{
                reinterpret_cast<intptr_t>(m_dlg.m_session.Table().m_zdTable.data()), c.nTable}));
        EXPECT_EQ(CallsOf("ZOLV_StartCam")[0].args, std::vector<intptr_t>{0});
        EXPECT_EQ(CallsOf("ZOLV_SetSavingMode")[0].args, std::vector<intptr_t>{0});
        EXPECT_EQ(m_dlg.m_session.Table().m_nZdType, 100);
        EXPECT_TRUE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(m_dlg.m_frame.rate.m_nFrameCount, 0);
        EXPECT_EQ(m_dlg.m_frame.rate.m_nLastClock, 12345);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_FALSE(drv.GetState(IDC_VGA).bEnabled);
        EXPECT_FALSE(drv.GetState(IDC_QVGA).bEnabled);
        // Locked while running: the user cannot change the resolution.
        drv.Click(c.bQvga ? IDC_VGA : IDC_QVGA);
        EXPECT_EQ(drv.GetState(IDC_QVGA).bChecked, c.bQvga);

        Fake().ClearCalls();
        // Planted again with other values, because Stop has to reset the count and the clock by
        // itself and not lean on what Start did.
        m_dlg.m_frame.rate.m_nFrameCount = 4;
        m_clock.Set(22222);
        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(CallNamesBesidesSlider(), std::vector<std::string>{"ZOLV_StopCam"});
        EXPECT_EQ(CallsOf("ZOLV_StopCam")[0].args, std::vector<intptr_t>{0});
        EXPECT_FALSE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(m_dlg.m_frame.rate.m_nFrameCount, 0);
        EXPECT_EQ(m_dlg.m_frame.rate.m_nLastClock, 22222);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_TRUE(drv.GetState(IDC_VGA).bEnabled);
        EXPECT_TRUE(drv.GetState(IDC_QVGA).bEnabled);
        // The button has the id IDOK, which by default closes a dialog. Here it must only toggle
        // the camera and leave the window open.
        EXPECT_TRUE(drv.GetWindowState().bVisible);
    });
}

INSTANTIATE_TEST_SUITE_P(Resolutions, DialogStartStopTest,
                         ::testing::Values(ResolutionCase{false, 640, 480, 0},
                                           ResolutionCase{true, 320, 240, 1}));

// Enter presses the default button, so it starts and then stops the camera without closing the
// window; Escape ends the dialog with IDCANCEL.
TEST_F(DialogTest, EnterStartsAndEscCloses) {
    const int result = Run([&](CDialogDriver& drv) {
        drv.PressKey(DriverKey::Enter);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_EQ(Fake().CallCount("ZOLV_StartCam"), 1);
        EXPECT_TRUE(drv.GetWindowState().bVisible);
        drv.PressKey(DriverKey::Enter);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_TRUE(drv.GetWindowState().bVisible);
        drv.PressKey(DriverKey::Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, ExitButtonCloses) {
    const int result = Run([&](CDialogDriver& drv) { ASSERT_TRUE(drv.Click(IDCANCEL)); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, DraggingTheSliderUpdatesLabelAndDepthRange) {
    // Type 7 keeps the limit at 6000, so all three positions below can be reached, including both
    // ends of the range.
    Fake().SetResult("ZOLV_GetPType", 7);
    Run([&](CDialogDriver& drv) {
        for (int pos : {1234, 200, 6000}) {
            Fake().ClearCalls();
            ASSERT_TRUE(drv.DragSlider(IDC_DEPTH_SLIDER, pos));
            EXPECT_EQ(drv.GetState(IDC_DEPTH_VALUE).strText, std::to_string(pos));
            EXPECT_EQ(m_dlg.m_frame.view.m_nDepthRange, pos);
            const std::vector<FakeCall> calls = CallsOf("ZOLV_SetDepthRange");
            ASSERT_FALSE(calls.empty()) << pos;
            // A repaint repeats the depth-range call, so their number is not fixed. The last one
            // is what the library is left with, and it must match the slider.
            EXPECT_EQ(calls.back().args, (std::vector<intptr_t>{200, pos}));
        }
    });
}

TEST_F(DialogTest, SliderStopsAtTheProductTypesLimit) {
    Fake().SetResult("ZOLV_GetPType", 0);
    Run([&](CDialogDriver& drv) {
        // 5000 lies beyond the 2999 allowed for type 0. The thumb stops at the limit, and the
        // label, the view and the library all have to get the limited value, not the requested
        // one.
        ASSERT_TRUE(drv.DragSlider(IDC_DEPTH_SLIDER, 5000));
        EXPECT_EQ(drv.GetState(IDC_DEPTH_VALUE).strText, "2999");
        EXPECT_EQ(m_dlg.m_frame.view.m_nDepthRange, 2999);
        EXPECT_EQ(CallsOf("ZOLV_SetDepthRange").back().args, (std::vector<intptr_t>{200, 2999}));
    });
}

// Points on the border itself do not pick, on any of the four sides, while a point one pixel
// inside does.
TEST_F(DialogTest, ClicksPickOnlyStrictlyInsideTheView) {
    Run([&](CDialogDriver& drv) {
        const RECT v = m_dlg.m_frame.view.m_rcView;
        const struct {
            POINT pt;
            bool bPicks;
        } cases[] = {
            {{v.left, v.top + 100}, false},      {{v.right, v.top + 100}, false},
            {{v.left + 100, v.top}, false},      {{v.left + 100, v.bottom}, false},
            {{v.left - 5, v.top - 5}, false},    {{v.left + 1, v.top + 1}, true},
            {{v.right - 1, v.bottom - 1}, true}, {{v.left + 10, v.top + 20}, true},
        };
        for (const auto& c : cases) {
            // Cleared before each press, so a pick left by the case before cannot pass for a new
            // one.
            m_dlg.m_frame.pick.m_ptSelect = POINT{0, 0};
            m_dlg.m_frame.pick.m_bPickPending = 0;
            drv.LeftPress(c.pt);
            drv.ProcessEvents();
            if (c.bPicks) {
                EXPECT_EQ(m_dlg.m_frame.pick.m_bPickPending, 1) << c.pt.x << "," << c.pt.y;
                // The selection is stored relative to the view's corner: a press at left + 10, top
                // + 20 gives (10, 20), and the last inner point, right - 1, bottom - 1, gives
                // (639, 479).
                EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.x, c.pt.x - v.left);
                EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.y, c.pt.y - v.top);
            } else {
                EXPECT_EQ(m_dlg.m_frame.pick.m_bPickPending, 0) << c.pt.x << "," << c.pt.y;
                EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.x, 0);
                EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.y, 0);
            }
        }
    });
}

TEST_F(DialogTest, ShowSegmentationClearsTheSelection) {
    Run([&](CDialogDriver& drv) {
        const RECT v = m_dlg.m_frame.view.m_rcView;
        // Two rounds, one switching segmentation on and one switching it off, since the selection
        // must go in both directions.
        for (int expected : {1, 0}) {
            drv.LeftPress(POINT{v.left + 100, v.top + 50});
            drv.ProcessEvents();
            // Makes sure there is a selection to clear; without it the zero checks below would
            // pass even if the click did nothing.
            ASSERT_EQ(m_dlg.m_frame.pick.m_ptSelect.x, 100);
            ASSERT_TRUE(drv.Click(IDC_SHOW_SEGMENT));
            EXPECT_EQ(m_dlg.m_frame.view.m_bShowSegment, expected);
            EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.x, 0);
            EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.y, 0);
        }
    });
}

TEST_F(DialogTest, CheckBoxesSetTheirOptionsAndKeepTheSelection) {
    Run([&](CDialogDriver& drv) {
        const struct {
            int id;
            // A pointer to member lets one loop check each box against its own option field, which
            // shows that the boxes are not wired to one another's fields.
            int ViewOptions::*pField;
            int nInitial;
        } cases[] = {
            {IDC_SHOW_RAW, &ViewOptions::m_bShowRaw, 0},
            {IDC_SHOW_OBJECT, &ViewOptions::m_bShowObject, 1},
            {IDC_SHOW_TRACE, &ViewOptions::m_bShowTrace, 1},
        };
        // Planted once and checked after the loop, so it has to survive six clicks. Only the
        // segmentation box may clear it.
        m_dlg.m_frame.pick.m_ptSelect = POINT{30, 40};
        for (const auto& c : cases) {
            EXPECT_EQ(m_dlg.m_frame.view.*c.pField, c.nInitial) << c.id;
            ASSERT_TRUE(drv.Click(c.id));
            EXPECT_EQ(m_dlg.m_frame.view.*c.pField, 1 - c.nInitial) << c.id;
            EXPECT_EQ(drv.GetState(c.id).bChecked, c.nInitial == 0) << c.id;
            // The second click puts the option back, which checks both directions and leaves the
            // defaults in place for the next case.
            ASSERT_TRUE(drv.Click(c.id));
            EXPECT_EQ(m_dlg.m_frame.view.*c.pField, c.nInitial) << c.id;
        }
        EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.x, 30);
        EXPECT_EQ(m_dlg.m_frame.pick.m_ptSelect.y, 40);
    });
}

TEST_F(DialogTest, TeardownStopsClosesAndFreesEverything) {
    Run([&](CDialogDriver& drv) {
        ASSERT_TRUE(drv.Click(IDOK));
        // Cleared as the script's last step with the camera still running, so the log afterwards
        // holds teardown alone. It must stop the camera before closing the library, and the
        // buffers may go only when the library no longer writes to them.
        Fake().ClearCalls();
    });
    EXPECT_EQ(CallNamesBesidesSlider(), (std::vector<std::string>{"ZOLV_StopCam", "ExitZolvCam"}));
    EXPECT_FALSE(m_dlg.m_session.Library().IsLoaded());
    EXPECT_TRUE(AllEntriesAbsent());
    EXPECT_TRUE(AllBuffersFreed(m_dlg.m_frame));
}

// Small image: left half at 750 mm (orange), right half at 1500 mm (cyan). The view shows it
// mirrored, so cyan on the left and orange on the right.
TEST_F(DialogTest, FrameReadyPaintsTheMirroredViewIntoTheWindow) {
    Fake().SetResult("ZOLV_GetPeakPos", 0);
    Fake().smallWidth = 320;
    Fake().smallHeight = 240;
    // The whole image is first set to 1500, then the first 160 of each row's 320 values are
    // overwritten with 750.
    Fake().small.assign(320 * 240, 1500);
    for (int y = 0; y < 240; ++y) {
        std::fill_n(Fake().small.begin() + y * 320, 160, uint16_t{750});
    }
    Run([&](CDialogDriver& drv) {
        ASSERT_TRUE(drv.Click(IDOK));
        DeliverFrame(drv);
        const CClientImage& img = m_dlg.ClientImage();
        const RECT v = m_dlg.m_frame.view.m_rcView;
        // Sampled five pixels in from opposite corners, so the colours show both the mirroring and
        // that the picture reaches across the full view.
        const COLORREF3 left = img.GetPixel(v.left + 5, v.top + 5);
        const COLORREF3 right = img.GetPixel(v.right - 5, v.bottom - 5);
        EXPECT_EQ((std::vector<int>{left.r, left.g, left.b}), (std::vector<int>{0, 255, 255}));
        EXPECT_EQ((std::vector<int>{right.r, right.g, right.b}), (std::vector<int>{255, 164, 0}));
        // One pixel left of the view must not be cyan, or the frame was painted outside its
        // rectangle.
        const COLORREF3 outside = img.GetPixel(v.left - 1, v.top + 5);
        EXPECT_FALSE(outside.r == 0 && outside.g == 255 && outside.b == 255);
        // The library wrote the source buffer the dialog owns.
        EXPECT_EQ(CallsOf("ZOLV_GetImage")[0].args[0],
                  reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[kSourceBuffer].get()));
    });
}

TEST_F(DialogTest, FrameRateUsesTheDialogsClockFromStart) {
    Run([&](CDialogDriver& drv) {
        // Set to a value other than zero before Start, to show that the rate is measured from
        // Start. Ten frames 50 ms apart take 500 ms, giving 10 * 1000 / 500 = 20; measured from
        // zero they would take 1500 ms and give about 6.
        m_clock.Set(1000);
        ASSERT_TRUE(drv.Click(IDOK));
        for (int i = 0; i < 10; ++i) {
            m_clock.Advance(50);
            DeliverFrame(drv);
        }
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "20");
    });
}

TEST_F(DialogTest, StopSetsTheRateToZeroAndKeepsThePicture) {
    Fake().smallWidth = 320;
    Fake().smallHeight = 240;
    Fake().small.assign(320 * 240, 750);
    Run([&](CDialogDriver& drv) {
        m_clock.Set(1000);
        ASSERT_TRUE(drv.Click(IDOK));
        // Ten frames 40 ms apart take 400 ms, giving 10 * 1000 / 400 = 25. The restart below uses
        // 50 ms, so its 20 cannot be a leftover of this reading.
        for (int i = 0; i < 10; ++i) {
            m_clock.Advance(40);
            DeliverFrame(drv);
        }
        ASSERT_EQ(drv.GetState(IDC_FPS).strText, "25");
        const RECT v = m_dlg.m_frame.view.m_rcView;
        const COLORREF3 shown = m_dlg.ClientImage().GetPixel(v.left + 100, v.top + 100);

        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "0");
        const COLORREF3 kept = m_dlg.ClientImage().GetPixel(v.left + 100, v.top + 100);
        EXPECT_EQ((std::vector<int>{kept.r, kept.g, kept.b}),
                  (std::vector<int>{shown.r, shown.g, shown.b}));
        // Comparing with the earlier pixel alone would also pass on a picture that was blank both
        // times, so the orange for 750 mm is checked as well.
        EXPECT_EQ((std::vector<int>{kept.r, kept.g, kept.b}), (std::vector<int>{255, 164, 0}));

        // Started again, the rate comes back with the tenth frame.
        ASSERT_TRUE(drv.Click(IDOK));
        for (int i = 0; i < 10; ++i) {
            m_clock.Advance(50);
            DeliverFrame(drv);
        }
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "20");
    });
}

TEST_F(DialogTest, TrackedFrameFillsThePointLabels) {
    // Value-initialised, so fields not set below are zero and only the first slot is marked valid.
    PeakInfo peak{};
    peak.valid[0] = 1;
    peak.peak[0] = Point3f{100.0f, 50.0f, 700.0f};
    peak.center[0] = Point3f{110.0f, 60.0f, 750.0f};
    Fake().peakRecords = {peak};
    Fake().SetResult("ZOLV_GetPeakPos", 1);
    Run([&](CDialogDriver& drv) {
        ASSERT_TRUE(drv.Click(IDOK));
        DeliverFrame(drv);
        EXPECT_EQ(drv.GetState(IDC_CENTER_POINT).strText, "x:110, y:60, z:750");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the label may go on after the coordinates.
        EXPECT_EQ(drv.GetState(IDC_PEAK_POINT).strText.rfind("x:100, y:50, z:700", 0), 0u);
        // The centre marker is drawn into the view, red, mirrored and doubled.
        const RECT v = m_dlg.m_frame.view.m_rcView;
        // Column 110 of the 320-wide image is mirrored to 320 - 110 - 1 = 209 and doubled to 418.
        // Row 60 doubles to 120, and 2 more give 122, a point just below the marker's centre.
        const COLORREF3 c =
            m_dlg.ClientImage().GetPixel(v.left + (320 - 110 - 1) * 2, v.top + 60 * 2 + 2);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{255, 0, 0}));
    });
}

// Each entry absent in turn: the whole life (start-up, Start, a frame, Stop, teardown) must
// run without calling through the missing pointer.
class DialogAbsentEntryTest : public DialogTest,
                              public ::testing::WithParamInterface<std::string> {};

TEST_P(DialogAbsentEntryTest, LifeRunsWithoutTheEntry) {
    const std::string name = GetParam();
    Fake().SetResult("ZOLV_GetPeakPos", 1);
    Fake().smallWidth = 320;
    Fake().smallHeight = 240;
    Fake().small.assign(320 * 240, 1000);
    // Removed before Run, so the entry is already missing when the dialog binds the library.
    Fake().RemoveEntry(name);
    const int result = Run([&](CDialogDriver& drv) {
        ASSERT_TRUE(drv.Click(IDOK));
        DeliverFrame(drv);
        ASSERT_TRUE(drv.DragSlider(IDC_DEPTH_SLIDER, 1000));
        ASSERT_TRUE(drv.Click(IDOK));
        drv.PressKey(DriverKey::Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Fake().CallCount(name), 0);
    // A missing entry is not an error to report. Without ZOLV_IsCameraConnected, for instance, the
    // dialog must not claim that no camera is connected.
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(AllBuffersFreed(m_dlg.m_frame));
}

// InitZolvCam is left out because its absence changes the start-up sequence; the test below covers
// it. The last argument names each case after its entry, so a failure shows at once which pointer
// was missing.
INSTANTIATE_TEST_SUITE_P(
    Entries, DialogAbsentEntryTest,
    ::testing::Values("ZOLV_IsCameraConnected", "ExitZolvCam", "ZOLV_StartCam", "ZOLV_StopCam",
                      "ZOLV_SetDepthRange", "ZOLV_SetResolution", "ZOLV_GetImage", "ZOLV_SetZoom",
                      "ZOLV_LoadZDTable", "ZOLV_GetSmallImageW", "ZOLV_IsNearObject",
                      "ZOLV_GetPeakPos", "ZOLV_GetObject", "ZOLV_SetEnableNear",
                      "ZOLV_GetDeviceInfo", "ZOLV_GetPType", "ZOLV_SetSavingMode"),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Without InitZolvCam there is no connection to open; the other settings still go out.
TEST_F(DialogTest, WithoutInitEntryTheSettingsStillGoOut) {
    Fake().RemoveEntry("InitZolvCam");
    Run([&](CDialogDriver& drv) {
        // The connection check and the product type query are skipped along with the opening, so
        // the slider keeps the limit for type 0.
        EXPECT_EQ(CallNamesBesidesSlider(),
                  (std::vector<std::string>{"ZOLV_SetResolution", "ZOLV_SetZoom",
                                            "ZOLV_SetEnableNear", "ZOLV_LoadZDTable"}));
        EXPECT_EQ(drv.GetState(IDC_DEPTH_SLIDER).nSliderMax, 2999);
        EXPECT_TRUE(g_boxes.empty());
    });
}

// The product's own loader finds the stand-in camera beside the executable; its frames come
// from the library's thread through the message port until teardown stops it.
TEST(DialogWithStandInTest, StreamsFramesFromTheLibraryBesideTheExecutable) {
    // This test has no fixture, so it resets the product type, the camera mode and the box list
    // itself; values left by an earlier dialog would otherwise carry over.
    g_nPType = 0;
    g_nCamMode = 0;
    g_boxes.clear();
    SetMessageBoxHook(&CaptureBox);
    // The product's dialog class is used directly, without the test subclasses, so its real loader
    // runs.
    CzolvEYE3DUSB_SampleDlg dlg;
    const int result = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        EXPECT_TRUE(g_boxes.empty());
        ASSERT_TRUE(dlg.m_session.Library().IsLoaded());
        ASSERT_TRUE(drv.Click(IDOK));
        // The rate label is first written on the tenth frame after Start. The bound only keeps
        // a broken build from hanging.
        ASSERT_TRUE(
            drv.ProcessEventsUntil([&] { return !drv.GetState(IDC_FPS).strText.empty(); }, 30000));
        const RECT v = dlg.m_frame.view.m_rcView;
        int nColoured = 0;
        for (int y = v.top; y < v.bottom; y += 8) {
            for (int x = v.left; x < v.right; x += 8) {
                const COLORREF3 c = dlg.ClientImage().GetPixel(x, y);
                // Counts a sample as coloured when its strongest and weakest channels differ by
                // 128 or more. Greys have a difference of 0, while the orange (255, 164, 0) has
                // 255.
                nColoured += (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) >= 128);
            }
        }
        // Every eighth pixel of a 640 by 480 view gives 80 * 60 = 4800 samples, so more than 1200
        // of them must be coloured. An empty or grey view fails.
        EXPECT_GT(nColoured, 80 * 60 / 4);
        drv.PressKey(DriverKey::Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(dlg.m_session.Library().IsLoaded());
    EXPECT_TRUE(AllEntriesAbsent());
    EXPECT_TRUE(AllBuffersFreed(dlg.m_frame));
    // Nothing the library posted may still reach the dialog that is gone.
    ProcessPendingEvents();
    // Removed after the pending events have run, so a box raised by one of them still goes to
    // CaptureBox.
    SetMessageBoxHook(nullptr);
}

}  // namespace
