// Acting as a user on a Qt dialog: input goes through the window's normal event path, so hit
// testing, focus and enabled state apply as they do for a user.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtTipWindow.h"
#include "tests/support/qt/QtDialogDriver.h"

namespace {

// Sends e to the window's platform window when it has one, so that the toolkit picks the
// receiver (hit test, focus, modality) as for input from the window system.
void SendToWindow(QWidget* pWindow, QEvent* pEvent) {
    if (QWindow* pHandle = pWindow->windowHandle()) {
        QCoreApplication::sendEvent(pHandle, pEvent);
    } else {
        // Without a platform window the event goes straight to the top widget, and no child is
        // picked by hit testing.
        QCoreApplication::sendEvent(pWindow, pEvent);
    }
}

}  // namespace

void CQtDialogDriver::PostTask(std::function<void()> task) {
    m_backend.PostTask(std::move(task));
}

void CQtDialogDriver::SendMouseClick(const QPoint& pt) {
    const QPointF ptLocal(pt);
    const QPointF ptGlobal(m_backend.m_pWindow->mapToGlobal(pt));
    // The window is the top level, so one point serves as both the local and the window position.
    // The button state describes the moment after the event: left is held for the press, nothing
    // for the release.
    QMouseEvent press(QEvent::MouseButtonPress, ptLocal, ptLocal, ptGlobal, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    SendToWindow(m_backend.m_pWindow.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, ptLocal, ptLocal, ptGlobal, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Events are delivered synchronously, so a click whose handler runs a modal loop keeps the
    // caller here until that loop ends.
    SendToWindow(m_backend.m_pWindow.get(), &release);
}

// Clicks the centre of a control if a user could hit it there. A missing, hidden or covered
// control gives false and no event is sent. A disabled one is not refused here: the click is sent,
// true is returned, and the toolkit decides what comes of it.
bool CQtDialogDriver::Click(int id) {
    QWidget* pWidget = m_backend.Widget(id);
    if (pWidget == nullptr || !pWidget->isVisible()) {
        return false;
    }
    // geometry() is relative to the parent, so this is a window position only for controls that
    // are direct children of the window.
    const QPoint pt = pWidget->geometry().center();
    QWidget* pHit = m_backend.m_pWindow->childAt(pt);
    // A hit on a widget inside the control counts as the control; any other widget on top means it
    // is covered.
    if (pHit != pWidget && (pHit == nullptr || !pWidget->isAncestorOf(pHit))) {
        return false;
    }
    SendMouseClick(pt);
    return true;
}

// Sends the release as well as the press, and unlike Click does not check what lies at the point.
void CQtDialogDriver::LeftPress(POINT ptClient) {
    SendMouseClick(QPoint(ptClient.x, ptClient.y));
}

void CQtDialogDriver::MoveMouse(POINT ptClient) {
    // No button is given as held, so the toolkit sees hovering and not a drag.
    const QPointF ptLocal(ptClient.x, ptClient.y);
    const QPointF ptGlobal(m_backend.m_pWindow->mapToGlobal(ptLocal.toPoint()));
    QMouseEvent move(QEvent::MouseMove, ptLocal, ptLocal, ptGlobal, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    SendToWindow(m_backend.m_pWindow.get(), &move);
}

void CQtDialogDriver::MoveMouseAway() {
    // What the window system tells a window the pointer left.
    QEvent leave(QEvent::Leave);
    SendToWindow(m_backend.m_pWindow.get(), &leave);
}

// Sends a press and a release to the window, so the widget with the focus receives them. Keys that
// produce no character keep an empty text.
void CQtDialogDriver::PressKey(DriverKey key) {
    int nKey = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
    switch (key) {
        case DriverKey::Enter:
            nKey = Qt::Key_Return;
            text = QStringLiteral("\r");
            break;
        case DriverKey::Escape:
            nKey = Qt::Key_Escape;
            text = QString(QChar(0x1b));
            break;
        case DriverKey::Tab:
            nKey = Qt::Key_Tab;
            text = QStringLiteral("\t");
            break;
        case DriverKey::BackTab:
            // The toolkit reports Shift+Tab as a key code of its own with Shift still held, so
            // both are set.
            nKey = Qt::Key_Backtab;
            modifiers = Qt::ShiftModifier;
            break;
        case DriverKey::Space:
            nKey = Qt::Key_Space;
            text = QStringLiteral(" ");
            break;
        case DriverKey::Left:
            nKey = Qt::Key_Left;
            break;
        case DriverKey::Right:
            nKey = Qt::Key_Right;
            break;
        case DriverKey::Home:
            nKey = Qt::Key_Home;
            break;
        case DriverKey::End:
            nKey = Qt::Key_End;
            break;
        case DriverKey::PageUp:
            nKey = Qt::Key_PageUp;
            break;
        case DriverKey::PageDown:
            nKey = Qt::Key_PageDown;
            break;
    }
    QKeyEvent press(QEvent::KeyPress, nKey, modifiers, text);
    SendToWindow(m_backend.m_pWindow.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, modifiers, text);
    SendToWindow(m_backend.m_pWindow.get(), &release);
}

void CQtDialogDriver::RequestClose() {
    QCloseEvent close;
    // This only asks: the window's close handler may ignore the event and keep the window open.
    SendToWindow(m_backend.m_pWindow.get(), &close);
}

bool CQtDialogDriver::EndSession() {
    return false;
}

bool CQtDialogDriver::DragSlider(int id, int pos) {
    auto* pSlider = qobject_cast<QSlider*>(m_backend.Widget(id));
    if (pSlider == nullptr || !pSlider->isEnabled() || !pSlider->isVisible()) {
        return false;
    }
    // Thumb held, moved, let go: with tracking on, the value follows the thumb and the
    // slider schedules its repaint.
    pSlider->setSliderDown(true);
    // The slider clamps a position outside its range, so true means that the drag was made, not
    // that pos was reached.
    pSlider->setSliderPosition(pos);
    pSlider->setSliderDown(false);
    // Lets the scheduled repaint and other queued work run before the caller looks at the result.
    ProcessEvents();
    return true;
}

void CQtDialogDriver::ProcessEvents() {
    ProcessPendingEvents();
}

bool CQtDialogDriver::ProcessEventsUntil(const std::function<bool()>& done, int maxMs) {
    // Negative limits become 0, because -1 would make a deadline that never expires.
    QDeadlineTimer deadline(std::max(0, maxMs));
    // Wakes the wait below now and then, so that done() is asked again even when no event
    // comes.
    QTimer waker;
    waker.start(5);
    // The condition is asked before the deadline: with maxMs 0, one that already holds gives true,
    // and otherwise the result is false without any event being processed.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Measures the text with the control's own font and style against the room its kind leaves for it.
// An exact fit counts as fitting.
bool CQtDialogDriver::TextFits(const CQtDialogBackend::Control& c) const {
    const QWidget* pWidget = c.pWidget;
    const QFontMetrics fm(pWidget->font());
    const QStyle* pStyle = pWidget->style();
    const int nWidth = pWidget->width();
    const int nHeight = pWidget->height();
    // Tested before the kind is known, so a control lower than one line of its font fails even if
    // it shows no text.
    if (fm.height() > nHeight) {
        return false;
    }
    if (auto* pLabel = qobject_cast<const QLabel*>(pWidget)) {
        // Measured as a single line against the area inside the label's frame and margins.
        return fm.horizontalAdvance(pLabel->text()) <= pLabel->contentsRect().width();
    }
    if (auto* pGroup = qobject_cast<const QGroupBox*>(pWidget)) {
        return fm.horizontalAdvance(pGroup->title()) <= nWidth;
    }
    const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget);
    if (pButton == nullptr) {
        return true;  // no text
    }
    // The ampersand marks the shortcut letter and is not drawn, so "&Open" is measured as "Open".
    const int nText = fm.horizontalAdvance(QString(pButton->text()).remove(QLatin1Char('&')));
    if (c.kind == ControlKind::AutoCheckBox || c.kind == ControlKind::AutoRadioButton) {
        const bool bRadio = c.kind == ControlKind::AutoRadioButton;
        const int nIndicator = pStyle->pixelMetric(
            bRadio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr,
            pWidget);
        const int nIndicatorHeight = pStyle->pixelMetric(
            bRadio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr,
            pWidget);
        if (nIndicatorHeight > nHeight) {
            return false;  // the box or circle would be cut off
        }
        const int nSpacing = pStyle->pixelMetric(
            bRadio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr,
            pWidget);
        // The indicator, the gap and the text share the width: 13 + 6 + 60 needs 79 pixels.
        return nIndicator + nSpacing + nText <= nWidth;
    }
    const int nMargin = pStyle->pixelMetric(QStyle::PM_ButtonMargin, nullptr, pWidget);
    // The margin counts on both sides, so a text of 50 with a margin of 4 needs 58 pixels.
    return nText + 2 * nMargin <= nWidth;
}

ControlState CQtDialogDriver::GetState(int id) const {
    ControlState state;
    const CQtDialogBackend::Control* pControl = m_backend.Find(id);
    if (pControl == nullptr) {
        // An unknown id yields the default state; bExists is set only past this point.
        return state;
    }
    QWidget* pWidget = pControl->pWidget;
    state.bExists = true;
    // Visibility and enabled state both depend on the parents too: while the dialog is hidden, its
    // controls report not visible.
    state.bVisible = pWidget->isVisible();
    state.bEnabled = pWidget->isEnabled();
    state.bChecked = m_backend.GetCheck(id) != 0;
    if (auto* pPush = qobject_cast<QPushButton*>(pWidget)) {
        state.bDefault = pPush->isDefault();
    }
    // The window remembers its focus widget while inactive, so unlike hasFocus() this does not
    // depend on the window being active.
    state.bHasFocus = m_backend.m_pWindow->focusWidget() == pWidget;
    // Tested as a bit, since policies such as StrongFocus contain TabFocus along with others.
    state.bTabStop = (pWidget->focusPolicy() & Qt::TabFocus) != 0;
    state.bTextFits = TextFits(*pControl);
    state.bMouseTransparent = pWidget->testAttribute(Qt::WA_TransparentForMouseEvents);
    state.strText = m_backend.GetItemText(id);
    state.rc = m_backend.GetItemRect(id);
    m_backend.GetSliderRange(id, &state.nSliderMin, &state.nSliderMax);
    state.nSliderPos = m_backend.GetSliderPos(id);
    return state;
}

// Reports what the toolkit holds for the window, not what a window manager actually draws around
// it.
WindowState CQtDialogDriver::GetWindowState() const {
    WindowState state;
    const QWidget* pWindow = m_backend.m_pWindow.get();
    const Qt::WindowFlags flags = pWindow->windowFlags();
    state.bVisible = pWindow->isVisible();
    state.bTopLevel = pWindow->isWindow() && pWindow->parentWidget() == nullptr;
    state.bHasTitleBar = (flags & Qt::WindowTitleHint) != 0;
    // Without CustomizeWindowHint the window manager's own choice of buttons applies, which
    // includes a close button.
    const bool bCustom = (flags & Qt::CustomizeWindowHint) != 0;
    state.bHasCloseButton = !bCustom || (flags & Qt::WindowCloseButtonHint) != 0;
    state.bHasMinimizeButton = !bCustom || (flags & Qt::WindowMinimizeButtonHint) != 0;
    state.bHasMaximizeButton = !bCustom || (flags & Qt::WindowMaximizeButtonHint) != 0;
    state.bFixedSize = pWindow->minimumSize() == pWindow->maximumSize();
    // windowIcon() falls back to the application's icon, so the backend's own icon has to be
    // present as well.
    state.bHasIcon = !pWindow->windowIcon().isNull() && !m_backend.m_icon.isNull();
    state.strCaption = pWindow->windowTitle().toStdString();
    // The widget's width and height leave out the window frame, which makes them the client size.
    state.nClientWidth = pWindow->width();
    state.nClientHeight = pWindow->height();
    // QFontInfo describes the font actually in use after matching, where the QFont itself would
    // only repeat what was requested.
    state.strFontFamily = QFontInfo(pWindow->font()).family().toStdString();
    state.nFontPixelSize = QFontInfo(pWindow->font()).pixelSize();
    for (const CQtDialogBackend::Control& c : m_backend.m_controls) {
        // When the focus is on no listed control, nFocusId keeps its default.
        if (c.pWidget == pWindow->focusWidget()) {
            state.nFocusId = c.id;
        }
    }
    // The focus chain from the window round to itself, keeping the controls Tab stops at.
    const QWidget* pFirst = pWindow->nextInFocusChain();
    for (const QWidget* p = pFirst; p != nullptr && p != pWindow; p = p->nextInFocusChain()) {
        // Only the focus policy is checked, so hidden or disabled controls stay in the list
        // although Tab would skip them.
        if ((p->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        // Widgets that are not in the control table match nothing here and add no id.
        for (const CQtDialogBackend::Control& c : m_backend.m_controls) {
            if (c.pWidget == p) {
                state.tabOrder.push_back(c.id);
            }
        }
        // Ends the walk after one full turn, even if the chain does not lead back through the
        // window.
        if (p->nextInFocusChain() == pFirst) {
            break;
        }
    }
    return state;
}

TipState CQtDialogDriver::GetTipState() const {
    TipState state;
    const CQtTipWindow* pTip = m_backend.m_pTip;
    if (pTip == nullptr) {
        return state;
    }
    state.bVisible = pTip->isVisible();
    state.strText = pTip->text().toStdString();
    // The tip's position is taken as a screen position and moved into client coordinates. With the
    // client area at (100, 200), a tip of 80 x 20 at (130, 250) gives the rectangle 30, 50, 110,
    // 70.
    const QPoint ptTopLeft = m_backend.m_pWindow->mapFromGlobal(pTip->geometry().topLeft());
    state.rc = RECT{ptTopLeft.x(), ptTopLeft.y(), ptTopLeft.x() + pTip->width(),
                    ptTopLeft.y() + pTip->height()};
    return state;
}

// Has the toolkit render the dialog into an image instead of copying the screen, so other windows
// lying over it do not show.
CClientImage CQtDialogDriver::GrabWindow() const {
    const QImage shot =
        m_backend.m_pWindow->grab().toImage().convertToFormat(QImage::Format_BGR888);
    CClientImage image(shot.width(), shot.height(), COLORREF3{0, 0, 0});
    // If the image did not get the size asked for, an empty one is returned and no row is copied
    // into it.
    if (image.Width() != shot.width() || image.Height() != shot.height()) {
        return CClientImage();
    }
    for (int y = 0; y < shot.height(); ++y) {
        // Copied row by row because the two images may pad differently. QImage aligns rows to 4
        // bytes, so 701 pixels take 2103 bytes and are padded to 2104; the client image's stride
        // must not exceed that, as this many bytes are read from each row.
        std::copy_n(shot.constScanLine(y), image.Stride(),
                    image.Data() + ptrdiff_t{y} * image.Stride());
    }
    return image;
}

RECT CQtDialogDriver::DialogUnitsToClient(const RECT& du) const {
    // Each edge is converted by itself, not the width and height, so rectangles that share an edge
    // in dialog units still share it in pixels.
    return RECT{DialogUnitsToPixelsX(du.left), DialogUnitsToPixelsY(du.top),
                DialogUnitsToPixelsX(du.right), DialogUnitsToPixelsY(du.bottom)};
}
