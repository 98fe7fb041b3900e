// Picture boxes, up-down arrows and the folder list of the main window.
#include "ui/window/Controls.h"

#include "ui/window/Pictures.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

namespace qarn {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Hovering counts as a move, not only a drag with a button held.
    setMouseTracking(true);
    // Reached by Tab only: a click must not take the focus from where the user left it.
    setFocusPolicy(Qt::TabFocus);
}

void PictureBox::press() {
    emit clicked();
}

void PictureBox::setPicture(const QPixmap& picture) {
    m_picture = picture;
    if (!picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    if (focusMarkShown()) {
        // Black dashes on white show on any theme's picture.
        const QRect mark = focusMark();
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(mark);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(mark);
    }
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat() &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        press();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PictureBox::focusInEvent(QFocusEvent* e) {
    // Marked when the keyboard brought the focus, as toolkits mark focus: a window that gets
    // the focus on activation looks as it always has.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void PictureBox::focusOutEvent(QFocusEvent* e) {
    update();
    QWidget::focusOutEvent(e);
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved();
    QWidget::mouseMoveEvent(e);
}

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    m_prev = new QToolButton(this);
    m_next = new QToolButton(this);
    m_prev->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {m_prev, m_next}) {
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoRepeat(true);
    }
    connect(m_prev, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(+1); });
}

void UpDownArrows::setRange(int min, int max) {
    m_min = min;
    m_max = qMax(min, max);
    m_position = qBound(m_min, m_position, m_max);
}

void UpDownArrows::setPosition(int p) {
    m_position = qBound(m_min, p, m_max);
}

void UpDownArrows::step(int delta) {
    const int next = qBound(m_min, m_position + delta, m_max);
    if (next == m_position)
        return;
    m_position = next;
    emit clicked(delta > 0 ? btNext : btPrev);
}

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::enterItem);
}

void DirectoryListBox::setDirectory(const QString& path) {
    const QDir dir(path);
    if (!dir.exists())
        return;
    m_directory = QDir::cleanPath(dir.absolutePath());
    clear();
    const QIcon closedIcon = folderIcon(false);
    const QIcon openIcon = folderIcon(true);
    // The path from the root down to the current folder, each level indented one step.
    const QStringList parts = m_directory.split('/', Qt::SkipEmptyParts);
    QString walked;
    auto addLine = [&](const QString& text, const QString& fullPath, int level, bool open) {
        auto* item =
            new QListWidgetItem(open ? openIcon : closedIcon, QString(level * 2, ' ') + text, this);
        item->setData(Qt::UserRole, fullPath);
    };
    addLine(QStringLiteral("/"), QStringLiteral("/"), 0, true);
    for (int i = 0; i < parts.size(); ++i) {
        walked += '/' + parts[i];
        addLine(parts[i], walked, i + 1, true);
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString base = m_directory == "/" ? QString() : m_directory;
    for (const QString& sub : subs)
        addLine(sub, base + '/' + sub, int(parts.size()) + 1, false);
    setCurrentRow(int(parts.size()));
    emit directoryChanged(m_directory);
}

QString DirectoryListBox::highlightedDirectory() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : m_directory;
}

void DirectoryListBox::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentItem()) {
        enterItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(e);
}

void DirectoryListBox::enterItem(QListWidgetItem* item) {
    if (!item)
        return;
    // Rebuilding deletes the item whose signal is being delivered; do it afterwards.
    const QString path = item->data(Qt::UserRole).toString();
    QMetaObject::invokeMethod(
        this, [this, path] { setDirectory(path); }, Qt::QueuedConnection);
}

KeyEraser::KeyEraser(QWidget* window) : QWidget(window) {
    setObjectName("KeyEraser");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
}

void KeyEraser::setErased(const QRegion& region) {
    if (region == m_erased)
        return;
    update(region.xored(m_erased));
    m_erased = region;
}

void KeyEraser::paintEvent(QPaintEvent* e) {
    if (m_suspended || m_erased.isEmpty())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setClipRegion(m_erased & e->region());
    painter.fillRect(rect(), Qt::transparent);
}

PlayerTrayIcon::PlayerTrayIcon(const QIcon& icon, QObject* parent) : QSystemTrayIcon(icon, parent) {
    m_pendingClick.setSingleShot(true);
    connect(&m_pendingClick, &QTimer::timeout, this, &PlayerTrayIcon::clicked);
    // The first click of a double click arrives as a click of its own.
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger && m_statusNotifier) {
            emit activatedByHost();
        } else if (reason == Trigger) {
            m_pendingClick.start(QApplication::doubleClickInterval());
        } else if (reason == DoubleClick) {
            m_pendingClick.stop();
            emit doubleClicked();
        }
    });
}

// A bus that does not answer must not hold the window up.
constexpr int kHostQuestionMs = 1000;

void PlayerTrayIcon::showInTray() {
    // Qt shows the icon as a StatusNotifierItem exactly when a host has registered with the
    // session's watcher, and as an XEmbed icon otherwise.
    const QDBusReply<QDBusVariant> host = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                       QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
            << QStringLiteral("org.kde.StatusNotifierWatcher")
            << QStringLiteral("IsStatusNotifierHostRegistered"),
        QDBus::Block, kHostQuestionMs);
    m_statusNotifier = host.isValid() && host.value().variant().toBool();
    show();
}

void PlayerTrayIcon::setToolTip(const QString& tip) {
    if (tip != toolTip() && tip.size() < 64)
        QSystemTrayIcon::setToolTip(tip);
}

QRect PositionSlider::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void PositionSlider::sliderChange(SliderChange change) {
    // The style draws the value only through the handle's place (and the groove up to it).
    if (change == SliderValueChange && !m_paintedHandle.isNull() && handleRect() == m_paintedHandle)
        return;
    QSlider::sliderChange(change);
}

void PositionSlider::paintEvent(QPaintEvent* e) {
    m_paintedHandle = handleRect();
    QSlider::paintEvent(e);
}

} // namespace qarn
