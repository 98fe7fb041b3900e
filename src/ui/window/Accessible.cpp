/*
 * Gives assistive technology its own interfaces for two kinds of widget through a factory Qt
 * consults when it builds one. A PictureBox becomes a push button named by its tooltip, pressable
 * through the reader and invisible while covered. A slider carrying a SpokenValue child gives its
 * value as the words that child's function returns. setSpokenValue attaches that child, and
 * ownControls finds it by object name.
 */
#include "ui/window/Accessible.h"

#include "ui/window/Controls.h"

#include <QAbstractSlider>
#include <QAccessibleWidget>

namespace qarn {

namespace {

// The object name ownControls looks for among the slider's direct children.
constexpr char kSpokenValueName[] = "qarnSpokenValue";

// Found by its name: it declares no meta-object of its own.
class SpokenValue : public QObject {
public:
    // Parented to the slider: it is destroyed with it and stays a direct child, where ownControls
    // searches.
    SpokenValue(QObject* slider, std::function<QString(int)> say)
        : QObject(slider), m_say(std::move(say)) {
        setObjectName(kSpokenValueName);
    }
    QString say(int value) const { return m_say(value); }

private:
    std::function<QString(int)> m_say;
};

class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureBox* box)
        : QAccessibleWidget(box, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        // The hint is what the button does, and it follows the language.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        // With no description set an empty one is given, so the hint already used as the name is
        // not read a second time.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return {};
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        // A button another lies over is marked invisible so that a reader skips it.
        if (widget()->property(kCoveredProperty).toBool())
            st.invisible = true;
        return st;
    }
    // Pressing is listed first, ahead of the base class's actions.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // A press through the reader runs the same press() as a click would.
        if (action == pressAction())
            static_cast<PictureBox*>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

class SpokenSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SpokenSliderAccessible(QAbstractSlider* slider, const SpokenValue* spoken)
        : QAccessibleWidget(slider, QAccessible::Slider), m_spoken(spoken) {}

    // Only through this cast does a reader find the value interface; without it the slider offers
    // no current, minimum or maximum value.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // The words are asked for at each reading from the slider's current value, so nothing is
    // stored between moves.
    QString text(QAccessible::Text t) const override {
        // Readers that take no value text read the description.
        if (t == QAccessible::Value || t == QAccessible::Description)
            return m_spoken->say(slider()->value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    const SpokenValue* m_spoken;
};

// Anything not matched gives null, and Qt falls back to its own interface; the class name must
// match PictureBox exactly.
QAccessibleInterface* ownControls(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        return new PictureButtonAccessible(static_cast<PictureBox*>(object));
    // A slider without a SpokenValue child keeps Qt's own interface.
    if (auto* slider = qobject_cast<QAbstractSlider*>(object))
        if (auto* spoken =
                slider->findChild<QObject*>(kSpokenValueName, Qt::FindDirectChildrenOnly))
            return new SpokenSliderAccessible(slider, static_cast<SpokenValue*>(spoken));
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    // The static is initialised once, so the comma expression registers the factory on the first
    // call only.
    static const bool installed = (QAccessible::installFactory(ownControls), true);
    Q_UNUSED(installed);
}

void setSpokenValue(QAbstractSlider* slider, std::function<QString(int)> say) {
    // Owned by the slider and freed with it.
    new SpokenValue(slider, std::move(say));
}

void announceNameChange(QWidget* control) {
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace qarn
