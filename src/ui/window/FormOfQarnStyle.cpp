// Window style: the size that follows the content, border, colour key and its shape, stacking,
// opacity and the transparency bar.
#include "ui/window/FormOfQarn.h"

#include "core/theme/KeyShape.h"
#include "core/theme/ThemeScheme.h"
#include "ui/window/Colours.h"
#include "ui/window/Controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWindow>

namespace {

// Where the slider's handle stands, in its own pixels. The style draws it in greys that may
// match the key, so its place is kept whole.
QRect handleRect(const QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_SliderHandle;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// Text and lists are never cut: anti-aliased text passes through the key's grey, which would
// leave dots of desktop in it. Nor is a face painted in a colour of its own.
bool keptWhole(const QWidget* w, QRgb key) {
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QPushButton*>(w))
        return true;
    return w->autoFillBackground() &&
           (w->palette().color(w->backgroundRole()).rgb() & 0xFFFFFF) != (key & 0xFFFFFF);
}

// The part of w its parents do not clip, in the window's pixels.
QRect unclippedRect(const QWidget* w, const QWidget* window) {
    QRect r = w->rect().translated(w->mapTo(window, QPoint()));
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= p->rect().translated(p->mapTo(window, QPoint()));
    return r;
}

} // namespace

void TFormOfQarn::autoSizeToContents() {
    QRect box;
    for (QObject* child : Panel1->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isHidden())
            box |= w->geometry();
    }
    const QSize size(qMax(1, box.right() + 1), qMax(1, box.bottom() + 1));
    Panel1->resize(size);
    // A size fixed by the content: the window manager offers no resizing or maximizing.
    if (AutoSize)
        setFixedSize(size);
}

void TFormOfQarn::setAutoSize(bool on) {
    AutoSize = on;
    if (on)
        autoSizeToContents();
}

bool TFormOfQarn::frameless() const {
    return windowFlags() & Qt::FramelessWindowHint;
}

void TFormOfQarn::setFrameless(bool on) {
    changeWindowFlags(Qt::FramelessWindowHint, on);
}

bool TFormOfQarn::staysOnTop() const {
    return windowFlags() & Qt::WindowStaysOnTopHint;
}

void TFormOfQarn::setStaysOnTop(bool on) {
    changeWindowFlags(Qt::WindowStaysOnTopHint, on);
}

void TFormOfQarn::changeWindowFlags(Qt::WindowFlags which, bool on) {
    const Qt::WindowFlags flags = on ? windowFlags() | which : windowFlags() & ~which;
    if (flags == windowFlags())
        return;
    if (QWindow* native = windowHandle()) {
        // QWidget::setWindowFlags would hide the window and make it anew; told to the native
        // window directly, the change keeps its place, size, shape and visibility.
        overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

void TFormOfQarn::setColourKey(bool on) {
    if (on == m_colourKey)
        return;
    m_colourKey = on;
    if (on) {
        keyShapeChanged();
    } else {
        clearMask();
        if (m_keyEraser)
            m_keyEraser->setErased({});
    }
}

void TFormOfQarn::setPanelColour(quint32 colour) {
    // Only the panel's own background: the controls on it keep their faces.
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, qarn::storedColour(colour));
    Panel2->setPalette(palette);
    Panel2->setAutoFillBackground(true);
    keyShapeChanged();
}

void TFormOfQarn::giveRoundedShapes() {
    Exity->setMask(QRegion(2, 2, Exity->width() - 3, Exity->height() - 3, QRegion::Ellipse));
    Tracks->setMask(QRegion(1, 1, Tracks->width() - 2, Tracks->height() - 2, QRegion::Ellipse));
    keyShapeChanged();
}

bool TFormOfQarn::isContentOfPanels(const QObject* o) const {
    return o->parent() == Panel1 || o->parent() == Panel2;
}

void TFormOfQarn::keyShapeChanged() {
    m_keyShapeWhole = true;
    scheduleKeyShape();
}

void TFormOfQarn::scheduleKeyShape() {
    if (!m_colourKey || m_keyShapePending)
        return;
    m_keyShapePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_keyShapePending)
                return;
            if (m_keyShapeWhole || m_keyDrawn.isEmpty())
                updateKeyShape();
            else
                redrawKeyShape(m_keyRedraw.boundingRect());
        },
        Qt::QueuedConnection);
}

QRegion TFormOfQarn::drawnWithoutKey(const QRect& area) {
    QImage drawn(area.size(), QImage::Format_RGB32);
    // The whole window, not what the present shape leaves of it.
    if (m_keyEraser)
        m_keyEraser->setSuspended(true);
    render(&drawn, QPoint(), QRegion(area),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    if (m_keyEraser)
        m_keyEraser->setSuspended(false);
    const std::vector<QRect> rects = qarn::shapeWithoutKey(
        reinterpret_cast<const quint32*>(drawn.constBits()), drawn.width(), drawn.height(),
        drawn.bytesPerLine() / 4, qarn::rgbOfStoredColour(qarn::kKeyColour));
    QRegion shape;
    shape.setRects(rects.data(), int(rects.size()));
    return shape.translated(area.topLeft());
}

void TFormOfQarn::updateKeyShape() {
    if (!m_colourKey) {
        m_keyShapePending = false;
        return;
    }
    m_keyDrawn = drawnWithoutKey(rect());
    applyKeyShape();
}

// A handle that moves changes only what is drawn in its slider: the rest of the window need not
// be drawn again for it (the position bar's handle moves every second or so while playing).
void TFormOfQarn::redrawKeyShape(const QRect& area) {
    // A control hidden or clipped away has no place to draw again (an empty area would draw all).
    if (const QRect drawn = area & rect(); !drawn.isEmpty())
        m_keyDrawn = (m_keyDrawn - drawn) + drawnWithoutKey(drawn);
    applyKeyShape();
}

void TFormOfQarn::applyKeyShape() {
    m_keyShapePending = false;
    m_keyShapeWhole = false;
    m_keyRedraw = {};
    ++m_keyShapeUpdates;
    const QRgb key = qarn::rgbOfStoredColour(qarn::kKeyColour);
    QRegion shape = m_keyDrawn;
    for (QWidget* c : findChildren<QWidget*>()) {
        // The panels carry the key itself; inside a control kept whole there is nothing to add.
        if (c == Panel1 || c == Panel2 || !c->isVisibleTo(this) || !keptWhole(c, key))
            continue;
        bool inKept = false;
        for (QWidget* p = c->parentWidget(); p && p != this && !inKept; p = p->parentWidget())
            inKept = p != Panel1 && p != Panel2 && keptWhole(p, key);
        if (!inKept)
            shape += unclippedRect(c, this);
    }
    m_keyHandles = currentHandles();
    for (const QRect& handle : m_keyHandles)
        shape += handle;
    // Where the keyboard is, is never cut away: a picture's dotted frame, another control whole.
    QWidget* focused = focusWidget();
    if (m_keyboardFocus && focused && focused != this && isAncestorOf(focused) &&
        focused->isVisibleTo(this)) {
        const QRect whole = unclippedRect(focused, this);
        if (auto* picture = qobject_cast<qarn::PictureBox*>(focused)) {
            const QRect mark = picture->focusMark().translated(whole.topLeft());
            if (picture->focusMarkShown())
                shape += QRegion(mark.adjusted(0, 0, 1, 1)) - QRegion(mark.adjusted(1, 1, 0, 0));
        } else {
            shape += whole;
        }
    }
    // An empty mask would show the whole window: keep a pixel instead.
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
    if (m_keyEraser) {
        m_keyEraser->setGeometry(rect());
        m_keyEraser->raise();
        m_keyEraser->setErased(QRegion(rect()) - shape);
    }
}

QRect TFormOfQarn::keyHandle(const QSlider* slider) const {
    return slider->isVisibleTo(this)
               ? unclippedRect(slider, this) &
                     handleRect(slider).translated(slider->mapTo(this, QPoint()))
               : QRect();
}

QList<QRect> TFormOfQarn::currentHandles() const {
    return {keyHandle(TrackBar1), keyHandle(TrackBar2), keyHandle(TrackBar3)};
}

void TFormOfQarn::keyHandleMoved(const QSlider* slider) {
    if (!m_colourKey)
        return;
    const int which = slider == TrackBar1 ? 0 : slider == TrackBar2 ? 1 : 2;
    if (m_keyHandles.size() != 3 || keyHandle(slider) != m_keyHandles[which])
        keyAreaChanged(slider);
}

void TFormOfQarn::keyAreaChanged(const QWidget* control) {
    if (!m_colourKey)
        return;
    m_keyRedraw += unclippedRect(control, this);
    scheduleKeyShape();
}

void TFormOfQarn::None1Click() {
    setFrameless(true);
    setColourKey(false);
    setPanelColour(qarn::kKeyColour);
    giveRoundedShapes();
}

void TFormOfQarn::Default1Click() {
    setFrameless(false);
    setColourKey(false);
}

void TFormOfQarn::Transparent1Click() {
    setFrameless(true);
    setColourKey(true);
    setPanelColour(qarn::kKeyColour);
    giveRoundedShapes();
}

void TFormOfQarn::Alwaysontop1Click() {
    setStaysOnTop(true);
}

void TFormOfQarn::NormalFormClick() {
    setStaysOnTop(false);
}

// The bar keeps its position, which is what the settings store at close.
void TFormOfQarn::Setuntrancparent1Click() {
    setWindowOpacity(1.0);
}

void TFormOfQarn::TrackBar2Change() {
    TransparencyBarIdle = 0;
    setWindowOpacity(TrackBar2->value() / 255.0);
}

void TFormOfQarn::Image1MouseMove() {
    setAutoSize(true);
    TrackBar2->show();
    TrackBar3->hide();
    TransparencyBarIdle = 0;
}
