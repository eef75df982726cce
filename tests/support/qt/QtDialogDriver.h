// The test driver of a Qt dialog backend: acts on its window as a user would.
#pragma once

#include <QPoint>

#include "platform/qt/QtDialogBackend.h"
#include "tests/support/DialogDriver.h"

// Implements the CDialogDriver interface for one CQtDialogBackend, so that tests can send input,
// run the event loop and read back state. The reference to that backend is its only data member,
// so the driver itself caches nothing about the window between calls.
class CQtDialogDriver final : public CDialogDriver {
public:
    explicit CQtDialogDriver(CQtDialogBackend& backend) : m_backend(backend) {}

    void PostTask(std::function<void()> task) override;
    bool Click(int id) override;
    void LeftPress(POINT ptClient) override;
    void MoveMouse(POINT ptClient) override;
    void MoveMouseAway() override;
    void PressKey(DriverKey key) override;
    void RequestClose() override;
    bool EndSession() override;
    bool DragSlider(int id, int pos) override;
    void ProcessEvents() override;
    bool ProcessEventsUntil(const std::function<bool()>& done, int maxMs) override;
    ControlState GetState(int id) const override;
    WindowState GetWindowState() const override;
    TipState GetTipState() const override;
    CClientImage GrabWindow() const override;
    RECT DialogUnitsToClient(const RECT& du) const override;

private:
    void SendMouseClick(const QPoint& pt);
    // Control is nested in the backend class, so a forward declaration of CQtDialogBackend would
    // not do here.
    bool TextFits(const CQtDialogBackend::Control& c) const;

    // Borrowed, not owned: the backend must outlive every call on the driver.
    CQtDialogBackend& m_backend;
};
