// Window style: border, colour key and its shape, stacking, opacity and the transparency bar.
#include "ui/window/FormOfQarn.h"

#include "core/theme/KeyShape.h"
#include "core/theme/ThemeScheme.h"
#include "ui/window/Colours.h"

#include <QFrame>
#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWindow>

namespace {

// Everywhere the slider's handle may stand, in its own pixels: the shape keeps this whole
// stretch, so moving the handle never asks for a new shape.
QRect handleTravel(const QSlider* slider) {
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
    QRect travel;
    for (int value : {slider->minimum(), slider->maximum()}) {
        option.sliderPosition = value;
        option.sliderValue = value;
        travel |= slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                  QStyle::SC_SliderHandle, slider);
    }
    return travel;
}

} // namespace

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
    if (on)
        keyShapeChanged();
    else
        clearMask();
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
    if (!m_colourKey || m_keyShapePending)
        return;
    m_keyShapePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_keyShapePending)
                updateKeyShape();
        },
        Qt::QueuedConnection);
}

void TFormOfQarn::updateKeyShape() {
    m_keyShapePending = false;
    if (!m_colourKey)
        return;
    ++m_keyShapeUpdates;
    QImage drawn(size(), QImage::Format_RGB32);
    // The whole window, not what the present shape leaves of it.
    render(&drawn, QPoint(), QRegion(),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    const std::vector<QRect> rects = qarn::shapeWithoutKey(
        reinterpret_cast<const quint32*>(drawn.constBits()), drawn.width(), drawn.height(),
        drawn.bytesPerLine() / 4, qarn::rgbOfStoredColour(qarn::kKeyColour));
    QRegion shape;
    shape.setRects(rects.data(), int(rects.size()));
    for (const QSlider* slider : {TrackBar1, TrackBar2, TrackBar3})
        if (slider->isVisibleTo(this))
            shape += handleTravel(slider).translated(slider->mapTo(this, QPoint()));
    // An empty mask would show the whole window: keep a pixel instead.
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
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
