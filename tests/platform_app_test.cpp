// The application object and the process entry: registration, start-up of the toolkit, the
// instance's run and the exit code. Each test owns the process's one application object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/App.h"
#include "platform/Dialog.h"
#include "tests/support/DialogDriver.h"
// The test platform of this system's toolkit, which AfxWinMain is handed here.
#if defined(_WIN32)
#include "platform/WinTypes.h"
#include "tests/support/win32/Win32TestPlatform.h"
using CTestPlatform = CWin32TestPlatform;
#else
#include "tests/support/qt/QtTestPlatform.h"
using CTestPlatform = CQtTestPlatform;
#endif

namespace {

constexpr DialogItemTemplate kItems[] = {
    {IDOK, ControlKind::DefPushButton, "Start", 10, 10, 50, 14, true, false},
    {IDCANCEL, ControlKind::PushButton, "Exit", 70, 10, 50, 14, true, false},
};
constexpr DialogTemplate kTemplate{901, "App Test", 140, 40, "MS Shell Dlg", 8, kItems};

class CSmallDlg : public CDialog {
public:
    CSmallDlg() : CDialog(kTemplate) {}
};

class CTestApp : public CWinApp {
public:
    bool InitInstance() override {
        SetRegistryKey("Local AppWizard-Generated Applications");
        CSmallDlg dlg;
        m_pMainWnd = &dlg;
        m_nDialogResult = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
            m_nClientWidth = drv.GetWindowState().nClientWidth;
            m_nTemplateWidth = drv.DialogUnitsToClient(RECT{0, 0, kTemplate.cx, 0}).right;
            drv.Click(IDCANCEL);
        });
        m_bMainWndSetDuringRun = m_pMainWnd == &dlg;
        return false;
    }

    int m_nDialogResult = 0;
    int m_nClientWidth = 0;
    int m_nTemplateWidth = 0;  // the template's width at the dialog's base units
    bool m_bMainWndSetDuringRun = false;
};

TEST(PlatformAppTest, TheFirstApplicationObjectRegistersItselfUntilItGoes) {
    {
        CTestApp app;
        CTestApp second;
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(PlatformAppTest, WinMainRunsTheInstanceWithUnscaledPixelsAndEndsWithZero) {
    CTestApp app;
    CTestPlatform platform;
    char szName[] = "platform_app_test";
    char* argv[] = {szName, nullptr};
    EXPECT_EQ(AfxWinMain(platform, 1, argv), 0);
    EXPECT_EQ(app.Platform(), nullptr);  // handed to the app only while it runs
    EXPECT_EQ(app.m_nDialogResult, 2);
    EXPECT_TRUE(app.m_bMainWndSetDuringRun);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // 140 dialog units, no scale factor in between.
    EXPECT_GT(app.m_nTemplateWidth, 0);
    EXPECT_EQ(app.m_nClientWidth, app.m_nTemplateWidth);
    EXPECT_EQ(app.RegistryKey(), "Local AppWizard-Generated Applications");
#if defined(_WIN32)
    // Windows leaves the pixels unscaled for a program that declares itself DPI aware, as the
    // viewer's manifest (embedded here too) does.
    EXPECT_TRUE(IsProcessDPIAware());
#else
    const char* pScaling = std::getenv("QT_ENABLE_HIGHDPI_SCALING");
    ASSERT_NE(pScaling, nullptr);
    EXPECT_STREQ(pScaling, "0");
#endif
}

TEST(PlatformAppTest, WinMainWithoutAnApplicationObjectFails) {
    ASSERT_EQ(AfxGetApp(), nullptr);
    CTestPlatform platform;
    EXPECT_EQ(AfxWinMain(platform, 0, nullptr), 1);
}

}  // namespace
