#include "platform/qt/QtDialogBackend.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "platform/ClientImage32.h"
#include "platform/ExitWatchdog.h"
#include "platform/Icon.h"
#include "platform/qt/QtButtons.h"
#include "platform/qt/QtCustomDrawSlider.h"
#include "platform/qt/QtDialogStyle.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtGroupBox.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtTermination.h"
#include "platform/qt/QtTipWindow.h"
#include "platform/qt/QtToolkit.h"

namespace {

// Dialogs whose messages go to their CDialog now, innermost last.
std::vector<CQtDialogBackend*> g_liveBackends;

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

COLORREF3 ToColorRef(const QColor& c) {
    return COLORREF3{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                     static_cast<uint8_t>(c.blue())};
}

bool IsStaticKind(ControlKind kind) {
    return kind == ControlKind::Static || kind == ControlKind::StaticRight ||
           kind == ControlKind::GroupBox;
}

// Template rectangle in client pixels; position and size convert separately, as the dialog
// manager does. Negative sizes in a template are taken as empty.
QRect TemplateRect(const DialogItemTemplate& item) {
    return QRect(DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
                 std::max(0, DialogUnitsToPixelsX(item.cx)),
                 std::max(0, DialogUnitsToPixelsY(item.cy)));
}

// A mouse message as the window system sends it: the client position in x and y and packed
// into lParam, the buttons held and Shift and Ctrl in wParam.
Message MouseMessage(UINT message, const QMouseEvent& event) {
    const QPoint pt = event.position().toPoint();
    WPARAM flags = 0;
    if ((event.buttons() & Qt::LeftButton) != 0 || message == WM_LBUTTONDOWN) {
        flags |= MK_LBUTTON;
    }
    if ((event.buttons() & Qt::RightButton) != 0) {
        flags |= MK_RBUTTON;
    }
    if ((event.modifiers() & Qt::ShiftModifier) != 0) {
        flags |= MK_SHIFT;
    }
    if ((event.modifiers() & Qt::ControlModifier) != 0) {
        flags |= MK_CONTROL;
    }
    Message msg;
    msg.message = message;
    msg.x = pt.x();
    msg.y = pt.y();
    msg.wParam = flags;
    msg.lParam = static_cast<LPARAM>((static_cast<uint32_t>(pt.x()) & 0xFFFF) |
                                     ((static_cast<uint32_t>(pt.y()) & 0xFFFF) << 16));
    return msg;
}

}  // namespace

CQtDialogBackend::CQtDialogBackend(CDialog& dlg, const DialogTemplate& tmpl)
    : m_dlg(dlg),
      m_template(tmpl),
      m_pButtonStyle(std::make_unique<CDialogStyle>()),
      m_pWindow(std::make_unique<CQtDialogWindow>(*this)) {
    // A pop-up with a title bar but no system menu: no close, minimise or maximise buttons,
    // where the window manager honours the hint.
    m_pWindow->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_pWindow->setWindowTitle(ToQString(tmpl.caption));
    m_pWindow->setFont(DialogFont(tmpl));
    const int nWidth = std::max(1, DialogUnitsToPixelsX(tmpl.cx));
    const int nHeight = std::max(1, DialogUnitsToPixelsY(tmpl.cy));
    m_pWindow->setFixedSize(nWidth, nHeight);
    // Moves over the dialog reach it without a button held, as window messages do.
    m_pWindow->setMouseTracking(true);
    m_image =
        CClientImage(nWidth, nHeight, ToColorRef(m_pWindow->palette().color(QPalette::Window)));
    BuildControls();
}

CQtDialogBackend::~CQtDialogBackend() {
    if (m_pPort) {
        m_pPort->Close();
        // A library thread that outlives its connection may still call post: the port stays
        // valid, closed, until the process ends.
        static auto* s_pClosedPorts = new std::vector<std::unique_ptr<CMergingPort>>;
        s_pClosedPorts->push_back(std::move(m_pPort));
    }
    m_pWakeNotifier.reset();
    if (m_nWakeFd >= 0) {
        close(m_nWakeFd);
    }
    m_pWindow.reset();
}

void* CQtDialogBackend::FrameReadyTarget(UINT message) {
    if (!m_pPort) {
        // The camera's threads wake the window thread through an eventfd of ours: nothing of
        // the toolkit is touched off the window thread, and the hand-off (the port's pending
        // flag and the fd's write and read) is plain to a thread checker.
        m_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_nWakeFd < 0) {
            return nullptr;
        }
        m_pWakeNotifier = std::make_unique<QSocketNotifier>(m_nWakeFd, QSocketNotifier::Read);
        QObject::connect(m_pWakeNotifier.get(), &QSocketNotifier::activated, [this] {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(m_nWakeFd, &count, sizeof count);
            SendFrameReady();
        });
        const int fd = m_nWakeFd;
        m_pPort = std::make_unique<CMergingPort>(message, [fd] {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
        });
    }
    // One port per window, for one message: posts of any other number are never delivered.
    return m_pPort->Message() == message ? m_pPort->Port() : nullptr;
}

bool CQtDialogBackend::SetTimer(UINT_PTR id, UINT ms) {
    std::unique_ptr<QTimer>& pTimer = m_timers[id];
    if (!pTimer) {
        pTimer = std::make_unique<QTimer>();
        QObject::connect(pTimer.get(), &QTimer::timeout, [this, id] {
            if (m_bLive) {
                Message msg;
                msg.message = WM_TIMER;
                msg.wParam = id;
                m_dlg.Dispatch(msg);
            }
        });
    }
    pTimer->start(static_cast<int>(std::min<UINT>(ms, 0x7FFFFFFF)));
    return true;
}

void CQtDialogBackend::KillTimer(UINT_PTR id) {
    m_timers.erase(id);
}

void CQtDialogBackend::PostTask(std::function<void()> task) {
    QMetaObject::invokeMethod(
        m_pWindow.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

// ---- building -----------------------------------------------------------------------------

void CQtDialogBackend::BuildControls() {
    QButtonGroup* pRadioGroup = nullptr;
    QWidget* pPrevTabStop = nullptr;
    for (const DialogItemTemplate& item : m_template.items) {
        if (item.bGroup) {
            pRadioGroup = nullptr;
        }
        QWidget* pWidget = CreateControl(item);
        pWidget->setGeometry(TemplateRect(item));
        if (item.kind == ControlKind::AutoRadioButton) {
            // Radio buttons from one group start to the next form one exclusive set.
            if (pRadioGroup == nullptr) {
                pRadioGroup = new QButtonGroup(m_pWindow.get());
                pRadioGroup->setExclusive(true);
            }
            auto* pRadio = static_cast<QRadioButton*>(pWidget);
            pRadio->setAutoExclusive(false);
            pRadioGroup->addButton(pRadio);
        }
        if (IsStaticKind(item.kind)) {
            // Clicks fall through to the dialog, as they do through static controls.
            pWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
            pWidget->setFocusPolicy(Qt::NoFocus);
        } else if (item.bTabStop) {
            pWidget->setFocusPolicy(Qt::StrongFocus);
            if (pPrevTabStop != nullptr) {
                QWidget::setTabOrder(pPrevTabStop, pWidget);
            }
            pPrevTabStop = pWidget;
        } else {
            pWidget->setFocusPolicy(Qt::ClickFocus);
        }
        pWidget->installEventFilter(m_pWindow.get());
        m_controls.push_back(Control{item.id, item.kind, item.bTabStop, pWidget});
    }
}

QWidget* CQtDialogBackend::CreateControl(const DialogItemTemplate& item) {
    QWidget* pParent = m_pWindow.get();
    const QString text = ToQString(item.text);
    const int id = item.id;
    switch (item.kind) {
        case ControlKind::DefPushButton:
        case ControlKind::PushButton: {
            auto* pButton = new QPushButton(text, pParent);
            pButton->setAutoDefault(false);
            pButton->setDefault(item.kind == ControlKind::DefPushButton);
            QObject::connect(pButton, &QPushButton::clicked,
                             [this, id] { SendCommand(id, BN_CLICKED); });
            return pButton;
        }
        case ControlKind::AutoCheckBox: {
            auto* pCheck = new CDialogCheckBox(text, pParent);
            pCheck->setStyle(m_pButtonStyle.get());
            QObject::connect(pCheck, &QCheckBox::clicked,
                             [this, id] { SendCommand(id, BN_CLICKED); });
            return pCheck;
        }
        case ControlKind::AutoRadioButton: {
            auto* pRadio = new CDialogRadioButton(text, pParent);
            pRadio->setStyle(m_pButtonStyle.get());
            QObject::connect(pRadio, &QRadioButton::clicked,
                             [this, id] { SendCommand(id, BN_CLICKED); });
            return pRadio;
        }
        case ControlKind::GroupBox:
            return new CDialogGroupBox(text, pParent);
        case ControlKind::Trackbar: {
            auto* pSlider = new CCustomDrawSlider(
                pParent, [this, id](CCustomDrawSlider& s) { SendCustomDraw(id, &s); });
            pSlider->setRange(0, 100);  // a new trackbar's range
            pSlider->setPageStep(20);
            return pSlider;
        }
        case ControlKind::Static:
        case ControlKind::StaticRight:
            break;
    }
    auto* pLabel = new QLabel(text, pParent);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAlignment(Qt::AlignTop |
                         (item.kind == ControlKind::StaticRight ? Qt::AlignRight : Qt::AlignLeft));
    return pLabel;
}

// ---- the modal run ------------------------------------------------------------------------

int CQtDialogBackend::RunModal() {
    if (m_bRan) {
        return -1;
    }
    m_bRan = true;
    m_bLive = true;
    g_liveBackends.push_back(this);

    Message init;
    init.message = WM_INITDIALOG;
    if (m_dlg.Dispatch(init) != 0) {
        FocusFirstTabStop();
    }
    // Asked to end while the dialog was being set up: it ends before it is shown.
    if (TerminationSignal() != 0 && !m_bEnded) {
        SendCommand(IDCANCEL, BN_CLICKED);
    }

    if (!m_bEnded) {
        CentreOnScreen();
        m_pWindow->show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            m_pWindow->raise();  // the offscreen platform has no stacking and says so
        }
        m_pWindow->activateWindow();
        OnModalLoopStarted();
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec();
        m_pLoop = nullptr;
        if (!m_bEnded) {
            // The toolkit is quitting: the dialog ends as if cancelled, and still tears down.
            m_bEnded = true;
            m_nResult = -1;
        }
    }

    const int nResult = m_nResult;
    m_bLive = false;
    m_timers.clear();
    HideTip();
    std::erase(g_liveBackends, this);
    m_pWindow->hide();
    SendDestroy();
    return nResult;
}

void CQtDialogBackend::SendDestroy() {
    if (m_bDestroyed) {
        return;
    }
    m_bDestroyed = true;
    {
        // The window is gone: its teardown (the camera's stop and exit among it) may not keep
        // a process with no window alive.
        const CBoundedTeardown bound;
        Message destroy;
        destroy.message = WM_DESTROY;
        m_dlg.Dispatch(destroy);
    }
    // The library posts nothing once its connection is closed in WM_DESTROY; from here on a
    // stray post is dropped instead of reaching a window that is going away.
    if (m_pPort) {
        m_pPort->Close();
    }
    if (m_pWakeNotifier) {
        m_pWakeNotifier->setEnabled(false);
    }
}

void CQtDialogBackend::TearDownAllForLostDisplay() {
    const std::vector<CQtDialogBackend*> live = g_liveBackends;
    for (CQtDialogBackend* pBackend : live) {
        if (std::find(g_liveBackends.begin(), g_liveBackends.end(), pBackend) ==
            g_liveBackends.end()) {
            continue;
        }
        std::erase(g_liveBackends, pBackend);
        pBackend->m_bLive = false;
        pBackend->m_bEnded = true;
        pBackend->m_timers.clear();
        pBackend->SendDestroy();
    }
}

void CQtDialogBackend::EndModal(int result) {
    if (!m_bLive) {
        return;
    }
    m_bEnded = true;
    m_nResult = result;
    if (m_pLoop != nullptr) {
        m_pLoop->exit(0);
    }
}

void CQtDialogBackend::FocusFirstTabStop() {
    for (const Control& c : m_controls) {
        if (c.bTabStop && c.pWidget->isEnabled() && !c.pWidget->isHidden() &&
            (c.pWidget->focusPolicy() & Qt::TabFocus) != 0) {
            c.pWidget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CQtDialogBackend::CentreOnScreen() {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr) {
        return;
    }
    const QRect rcScreen = pScreen->availableGeometry();
    const QSize size = m_pWindow->size();
    m_pWindow->move(rcScreen.x() + (rcScreen.width() - size.width()) / 2,
                    rcScreen.y() + (rcScreen.height() - size.height()) / 2);
}

// ---- messages to the dialog ---------------------------------------------------------------

void CQtDialogBackend::SendCommand(int id, UINT code) {
    if (!m_bLive) {
        return;
    }
    Message msg;
    msg.message = WM_COMMAND;
    msg.nId = id;
    msg.nCode = code;
    msg.wParam = (static_cast<WPARAM>(id) & 0xFFFF) | ((static_cast<WPARAM>(code) & 0xFFFF) << 16);
    msg.lParam = reinterpret_cast<LPARAM>(Widget(id));
    m_dlg.Dispatch(msg);
}

void CQtDialogBackend::SendCustomDraw(int id, QWidget* pSlider) {
    if (!m_bLive) {
        return;
    }
    NMHDR hdr{};
    hdr.hwndFrom = reinterpret_cast<HWND>(pSlider);
    hdr.idFrom = static_cast<UINT_PTR>(id);
    hdr.code = NM_CUSTOMDRAW;
    Message msg;
    msg.message = WM_NOTIFY;
    msg.nId = id;
    msg.nCode = NM_CUSTOMDRAW;
    msg.wParam = static_cast<WPARAM>(id);
    msg.lParam = reinterpret_cast<LPARAM>(&hdr);
    msg.pNotify = &hdr;
    m_dlg.Dispatch(msg);
}

void CQtDialogBackend::SendFrameReady() {
    // Clear first: a frame posted while this one is handled gets a delivery of its own.
    if (!m_pPort || !m_pPort->TakePending() || !m_bLive) {
        return;
    }
    Message msg;
    msg.message = m_pPort->Message();
    m_dlg.Dispatch(msg);
}

void CQtDialogBackend::PressDefaultButton() {
    for (const Control& c : m_controls) {
        if (c.kind == ControlKind::DefPushButton) {
            // A disabled button cannot be pressed, not even with Enter.
            if (c.pWidget->isEnabled()) {
                static_cast<QPushButton*>(c.pWidget)->click();
            }
            return;
        }
    }
    SendCommand(IDOK, BN_CLICKED);
}

void CQtDialogBackend::OnWindowPaint(QPaintEvent* pEvent) {
    if (m_bLive) {
        Message msg;
        msg.message = WM_PAINT;
        m_dlg.Dispatch(msg);
    }
    QPainter painter(m_pWindow.get());
    if (m_image.Width() <= 0 || m_image.Height() <= 0) {
        painter.fillRect(pEvent->rect(), m_pWindow->palette().color(QPalette::Window));
        return;
    }
    // The window's surface holds 32-bit pixels; a 24-bit image would be converted by the
    // painter, a span at a time on helper threads. The part to repaint goes out as 32-bit
    // pixels of our own instead, converted once, which the painter copies row by row.
    if (m_imgPaint.width() != m_image.Width() || m_imgPaint.height() != m_image.Height()) {
        m_imgPaint = QImage(m_image.Width(), m_image.Height(), QImage::Format_RGB32);
    }
    if (m_imgPaint.isNull()) {
        // No memory for it: the painter converts the 24-bit image, wrapped in place.
        const QImage image(m_image.Data(), m_image.Width(), m_image.Height(), m_image.Stride(),
                           QImage::Format_BGR888);
        for (const QRect& rc : pEvent->region()) {
            painter.drawImage(rc, image, rc);
        }
        return;
    }
    auto* pBits = reinterpret_cast<uint32_t*>(m_imgPaint.bits());
    const size_t stride = static_cast<size_t>(m_imgPaint.bytesPerLine()) / sizeof(uint32_t);
    for (const QRect& rcPart : pEvent->region()) {
        const RECT rc =
            ClipToImage(m_image, RECT{rcPart.left(), rcPart.top(), rcPart.left() + rcPart.width(),
                                      rcPart.top() + rcPart.height()});
        if (rc.right <= rc.left) {
            continue;
        }
        CopyAs32(m_image, rc, 0xFF,
                 pBits + static_cast<size_t>(rc.top) * stride + static_cast<size_t>(rc.left),
                 stride);
        const QRect rcCopied(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        painter.drawImage(rcCopied.topLeft(), m_imgPaint, rcCopied);
    }
}

namespace {

// The virtual key of the keys a dialog may take before its controls; 0 for the others.
UINT DialogVirtualKey(int key) {
    switch (key) {
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        default:
            return 0;
    }
}

}  // namespace

bool CQtDialogBackend::OnDialogKey(QKeyEvent* pEvent) {
    if (const UINT vk = DialogVirtualKey(pEvent->key());
        vk != 0 && m_bLive && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Message msg;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        if (m_dlg.PreTranslateMessage(msg)) {
            return true;
        }
    }
    switch (pEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_bLive) {
                PressDefaultButton();
            }
            return true;
        case Qt::Key_Escape:
            SendCommand(IDCANCEL, BN_CLICKED);
            return true;
        default:
            return false;
    }
}

void CQtDialogBackend::OnWindowMousePress(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton || !m_bLive) {
        return;
    }
    m_dlg.Dispatch(MouseMessage(WM_LBUTTONDOWN, *pEvent));
}

void CQtDialogBackend::OnWindowMouseMove(QMouseEvent* pEvent) {
    // A move over a control reaches the window only because the control passed it on: the
    // dialog hears only of moves over itself, as a window's own messages say.
    if (!m_bLive || m_pWindow->childAt(pEvent->position().toPoint()) != nullptr) {
        return;
    }
    m_dlg.Dispatch(MouseMessage(WM_MOUSEMOVE, *pEvent));
}

void CQtDialogBackend::OnWindowMouseLeave() {
    if (!m_bLive) {
        return;
    }
    Message msg;
    msg.message = WM_MOUSELEAVE;
    m_dlg.Dispatch(msg);
}

void CQtDialogBackend::ShowTip(POINT pt, std::string_view text) {
    if (m_pTip == nullptr) {
        m_pTip = new CQtTipWindow(m_pWindow.get());
    }
    m_pTip->ShowAt(m_pWindow->mapToGlobal(QPoint(pt.x, pt.y)), ToQString(text));
}

void CQtDialogBackend::HideTip() {
    if (m_pTip != nullptr) {
        m_pTip->hide();
    }
}

bool CQtDialogBackend::OnCloseRequest() {
    if (!m_bLive) {
        return true;
    }
    // The dialog decides, as with Esc; the window never just disappears.
    SendCommand(IDCANCEL, BN_CLICKED);
    return false;
}

// ---- controls by id -----------------------------------------------------------------------

const CQtDialogBackend::Control* CQtDialogBackend::Find(int id) const {
    if (id == kUnaddressedItemId) {
        return nullptr;
    }
    for (const Control& c : m_controls) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

QWidget* CQtDialogBackend::Widget(int id) const {
    const Control* pControl = Find(id);
    return pControl != nullptr ? pControl->pWidget : nullptr;
}

void CQtDialogBackend::SetItemText(int id, std::string_view text) {
    QWidget* pWidget = Widget(id);
    const QString str = ToQString(text);
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
        pButton->setText(str);
    } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        pLabel->setText(str);
    } else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) {
        pGroup->setTitle(str);
    }
}

void CQtDialogBackend::SetTitle(std::string_view text) {
    if (m_pWindow) {
        m_pWindow->setWindowTitle(ToQString(text));
    }
}

std::string CQtDialogBackend::GetTitle() const {
    return m_pWindow ? m_pWindow->windowTitle().toStdString() : std::string();
}

std::string CQtDialogBackend::GetItemText(int id) const {
    QWidget* pWidget = Widget(id);
    QString str;
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
        str = pButton->text();
    } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        str = pLabel->text();
    } else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) {
        str = pGroup->title();
    }
    return str.toStdString();
}

int CQtDialogBackend::GetCheck(int id) const {
    const Control* pControl = Find(id);
    if (pControl == nullptr || (pControl->kind != ControlKind::AutoCheckBox &&
                                pControl->kind != ControlKind::AutoRadioButton)) {
        return 0;
    }
    return static_cast<QAbstractButton*>(pControl->pWidget)->isChecked() ? 1 : 0;
}

void CQtDialogBackend::SetCheck(int id, int check) {
    const Control* pControl = Find(id);
    if (pControl == nullptr || (pControl->kind != ControlKind::AutoCheckBox &&
                                pControl->kind != ControlKind::AutoRadioButton)) {
        return;
    }
    auto* pButton = static_cast<QAbstractButton*>(pControl->pWidget);
    // Checking a radio button clears the rest of its group; clearing the checked one leaves
    // none checked, which an exclusive group refuses, so exclusivity is lifted for the change.
    QButtonGroup* pGroup = pButton->group();
    if (pGroup != nullptr) {
        pGroup->setExclusive(false);
        if (check != 0) {
            for (QAbstractButton* pOther : pGroup->buttons()) {
                if (pOther != pButton) {
                    pOther->setChecked(false);
                }
            }
        }
    }
    pButton->setChecked(check != 0);
    if (pGroup != nullptr) {
        pGroup->setExclusive(true);
    }
}

void CQtDialogBackend::EnableItem(int id, bool enable) {
    if (QWidget* pWidget = Widget(id)) {
        pWidget->setEnabled(enable);
    }
}

bool CQtDialogBackend::IsItemEnabled(int id) const {
    QWidget* pWidget = Widget(id);
    return pWidget != nullptr && pWidget->isEnabled();
}

RECT CQtDialogBackend::GetItemRect(int id) const {
    QWidget* pWidget = Widget(id);
    if (pWidget == nullptr) {
        return RECT{0, 0, 0, 0};
    }
    const QRect rc = pWidget->geometry();
    return RECT{rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()};
}

void CQtDialogBackend::MoveItem(int id, const RECT& rc) {
    if (QWidget* pWidget = Widget(id)) {
        // Sizes computed in 64 bits so that extreme coordinates cannot overflow.
        const int64_t nWidth = std::max<int64_t>(0, int64_t{rc.right} - rc.left);
        const int64_t nHeight = std::max<int64_t>(0, int64_t{rc.bottom} - rc.top);
        constexpr int64_t kMaxSize = QWIDGETSIZE_MAX;
        pWidget->setGeometry(rc.left, rc.top, static_cast<int>(std::min(nWidth, kMaxSize)),
                             static_cast<int>(std::min(nHeight, kMaxSize)));
    }
}

// ---- trackbar -----------------------------------------------------------------------------

void CQtDialogBackend::SetSliderRange(int id, int min, int max, bool /*redraw*/) {
    // The slider repaints after a range change whatever redraw says; a repaint only repeats
    // the custom-draw notification with the same position.
    if (auto* pSlider = qobject_cast<QSlider*>(Widget(id))) {
        pSlider->setRange(min, std::max(min, max));
        const int64_t nPage = (int64_t{pSlider->maximum()} - pSlider->minimum()) / 5;
        pSlider->setPageStep(static_cast<int>(std::max<int64_t>(1, nPage)));
    }
}

void CQtDialogBackend::SetSliderPos(int id, int pos, bool redraw) {
    if (auto* pSlider = qobject_cast<QSlider*>(Widget(id))) {
        pSlider->setValue(pos);  // clamped to the range
        if (redraw) {
            pSlider->update();
        }
    }
}

int CQtDialogBackend::GetSliderPos(int id) const {
    auto* pSlider = qobject_cast<QSlider*>(Widget(id));
    return pSlider != nullptr ? pSlider->value() : 0;
}

void CQtDialogBackend::GetSliderRange(int id, int* min, int* max) const {
    auto* pSlider = qobject_cast<QSlider*>(Widget(id));
    if (min != nullptr) {
        *min = pSlider != nullptr ? pSlider->minimum() : 0;
    }
    if (max != nullptr) {
        *max = pSlider != nullptr ? pSlider->maximum() : 0;
    }
}

// ---- window -------------------------------------------------------------------------------

void CQtDialogBackend::SetIcon(HICON icon, bool /*bigIcon*/) {
    // One icon serves both sizes: the image carries the sizes the window system picks from.
    const QIcon loaded = IconResource(ResourceIdOfIcon(icon));
    if (!loaded.isNull()) {
        m_icon = loaded;
        m_pWindow->setWindowIcon(m_icon);
    }
}

bool CQtDialogBackend::IsIconic() const {
    return m_pWindow->isMinimized();
}

void CQtDialogBackend::CancelAllForTermination() {
    // A cancelled dialog may end and leave the list while this runs: walk a copy.
    const std::vector<CQtDialogBackend*> live = g_liveBackends;
    for (CQtDialogBackend* pBackend : live) {
        if (std::find(g_liveBackends.begin(), g_liveBackends.end(), pBackend) !=
                g_liveBackends.end() &&
            !pBackend->m_bEnded) {
            pBackend->SendCommand(IDCANCEL, BN_CLICKED);
        }
    }
}

void CQtDialogBackend::ShowMessageBox(std::string_view text, std::string_view caption) {
    // Nobody is there to answer a box once the program is asked to end.
    if (TerminationSignal() != 0) {
        return;
    }
    // Over the dialog once it is on screen; centred on the screen before that.
    QWidget* pParent = m_pWindow->isVisible() ? m_pWindow.get() : nullptr;
    QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), QMessageBox::Ok,
                    pParent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CQtDialogBackend::Invalidate(const RECT& rc) {
    const QRect rcClient = m_pWindow->rect();
    const int64_t left = std::max<int64_t>(rc.left, 0);
    const int64_t top = std::max<int64_t>(rc.top, 0);
    const int64_t right = std::min<int64_t>(rc.right, rcClient.width());
    const int64_t bottom = std::min<int64_t>(rc.bottom, rcClient.height());
    if (left >= right || top >= bottom) {
        return;
    }
    m_pWindow->update(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top));
}
